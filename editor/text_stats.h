// Counting rules of the status bar and the statistics box, on UTF-8 text.
#pragma once

#include <cstdint>
#include <string_view>

namespace text_stats {

// Exactly the 29 whitespace code points that separate words.
bool is_whitespace(char32_t c);

// Decodes the code point that starts at text[i] (text is well-formed UTF-8); sets `length` to
// its byte count. A malformed byte reads as itself with length 1.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t& length);

// Code points in `text`: the bytes that are not UTF-8 continuation bytes.
std::int64_t count_characters(std::string_view text);

// Characters of `text` that begin a word: not whitespace, and preceded by whitespace (for the
// first one: `after_space`, true at the start of the document).
std::int64_t count_word_starts(std::string_view text, bool after_space);

// Occurrences of one byte value (U+0020 SPACE and LF are single bytes in UTF-8).
std::int64_t count_byte(std::string_view text, char byte);

struct Totals {
    std::int64_t characters = 0;
    std::int64_t words = 0;
    std::int64_t lines = 1;
    std::int64_t characters_without_spaces = 0;
    bool operator==(const Totals&) const = default;
};

// The whole-document figures, straight from their definitions.
Totals count_document(std::string_view text);

}  // namespace text_stats
