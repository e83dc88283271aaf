// Counting rules of the status bar and the statistics box, on UTF-8 text; bytes that are not
// well-formed are read as editor/utf8.h says.
#pragma once

#include <cstdint>
#include <string_view>

namespace text_stats {

// Exactly the 29 whitespace code points that separate words.
bool is_whitespace(char32_t c);

// Code points in `text`: the bytes that are not UTF-8 continuation bytes.
std::int64_t count_characters(std::string_view text);

// Characters of `text` that begin a word: not whitespace, and preceded by whitespace (for the
// first one: `after_space`, true at the start of the document).
std::int64_t count_word_starts(std::string_view text, bool after_space);

// Both of the above in one reading of `text`.
struct Counts {
    std::int64_t characters = 0;
    std::int64_t word_starts = 0;
};
Counts count_text(std::string_view text, bool after_space);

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
