// Upper- and lower-casing with the Unicode Standard's full default mappings (ICU, root locale),
// on UTF-8 text: "ß" becomes "SS", a final capital sigma becomes "ς", text may grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace case_mapping {

enum class Case { upper, lower };

// The most bytes handed to ICU in one call. Its lengths are 32-bit, and the full mappings make a
// text at most three times as long in bytes ("ΐ", two bytes, becomes three letters of two), so
// the converted piece always fits: a line of 1.9 GB given whole made ICU refuse it, and the
// conversion did nothing.
inline constexpr std::size_t max_icu_piece = 0x7FFFFFFF / 3;

// The most a conversion multiplies a text's length in bytes.
inline constexpr std::size_t max_growth = 3;

// Converts a text handed over in consecutive pieces, each exactly as it converts inside the
// whole text. The mappings' one rule that looks around a character (a capital sigma lowers to
// "ς" at the end of a word: after a cased letter and not before one, case-ignorable characters
// skipped) is decided from the text before the piece, carried over from earlier pieces, and the
// text after it, read only as far as the first character that decides it. So a piece may end at
// any character.
class Converter {
  public:
    explicit Converter(Case to, std::size_t piece_limit = max_icu_piece);

    // Appends the conversion of `piece` to `out`. `after` is the rest of the text after it
    // (empty at the end); both `piece` and `after` begin at a character. Ill-formed bytes are
    // copied unchanged.
    void convert(std::string_view piece, std::string_view after, std::string& out);

  private:
    // One stretch through ICU, no longer than `limit`; `rest` and `after` follow it.
    void append_icu(std::string_view stretch, std::string_view rest, std::string_view after,
                    std::string& out);
    // Carries the context of a stretch just converted over to the next one.
    void pass_over(std::string_view stretch);
    Case to;
    std::size_t limit;
    bool after_cased = false;  // the text so far ends in a cased letter, ignorable ones skipped
};

// The whole of `text` converted, in pieces of at most `piece_limit` bytes.
std::string convert(std::string_view text, Case to, std::size_t piece_limit = max_icu_piece);

// Whether the byte is a good place to end a piece: an ASCII byte that is neither a cased letter
// nor case-ignorable, so that no character's mapping looks across it.
bool is_cut_byte(unsigned char byte);

// The end of the first piece of `text` to convert, at most `size` bytes long unless its first
// character is longer: just after the last line break among the first `size` bytes, else after
// the last cut byte, else at the last character that starts within them.
std::size_t piece_end(std::string_view text, std::size_t size);

}  // namespace case_mapping
