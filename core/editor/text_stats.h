// Counting rules of the status bar and the statistics box, on UTF-8 text; bytes that are not
// well-formed are read as core/utf8.h says.
#pragma once

#include <cstddef>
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

// Counts a text handed over in consecutive pieces exactly as count_text counts it whole: a
// character cut by a boundary between pieces (the editing area's gap may fall inside one) is
// held back and judged once, whole, with the first bytes of the next piece.
class PieceCounter {
  public:
    void add(std::string_view piece);
    // The counts of everything added; a character still cut off at the end counts as it stands.
    Counts finish();

  private:
    // Counts a stretch that ends at a character's end (or holds only stray continuation bytes).
    void count(std::string_view stretch);
    Counts counts;
    bool after_space = true;
    char carry[4] = {};
    std::size_t carried = 0;  // bytes of the character held back
    std::size_t wanted = 0;   // the bytes its first byte announces
};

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
