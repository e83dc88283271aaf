// Finds the keywords and comments of Python-like text, one line at a time, for the editor's
// colouring. Offsets are bytes of UTF-8 text (bytes that are not well-formed are read as
// core/utf8.h says); lines are separated by LF only.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace highlight_scan {

// The kinds of colour, numbered as the editing area's colour marks are (its document keeps no
// style per byte); style_default is the text no mark covers.
inline constexpr unsigned char style_default = 0, style_keyword = 1, style_string = 2,
                               style_comment = 3;

enum class Kind : unsigned char { keyword, comment };

// Byte offsets [begin, end).
struct Span {
    std::size_t begin, end;
    Kind kind;
    bool operator==(const Span&) const = default;
};

// The keywords in their fixed order.
const std::array<std::string_view, 20>& keywords();

// Letters (general category L*) and decimal digits (Nd) of any script, and '_'.
bool is_word_char(char32_t c);

// Scans one line (no LF inside); appends spans with offsets relative to the line start, keyword
// spans in ascending order then the comment (if any). Keywords inside the comment are included.
void scan_line(std::string_view line, std::vector<Span>& out);

// Whole-document counterpart of scan_line written for obviousness rather than speed, so that
// tests can check the fast path against it. Offsets are relative to the document start; the
// result is sorted by begin.
std::vector<Span> reference_scan(std::string_view text);

// Writes the kind of colour of each byte of the line (style_default, style_keyword or
// style_comment; a comment hides the keywords inside it): what the marks of scan_line and
// keywords_in_stretch show, one byte at a time, for the tests and the scan's benchmark. The
// editor itself marks spans and writes no per-byte styles.
void style_line(std::string_view line, unsigned char* styles);

// The keywords of a stretch of a line that has no '#' before the stretch's end, for colouring
// part of a very long line. `text` is the stretch widened on both sides to character
// boundaries; a run of word bytes that touches an edge of `text` which is not a real edge of
// the code (line start, line end, or the '#' that ends the code) is not judged, so the caller
// widens by `keyword_context` bytes to judge every keyword that overlaps the stretch itself.
// Spans are relative to `text`, ascending.
inline constexpr std::size_t keyword_context = 16;
void keywords_in_stretch(std::string_view text, bool starts_code, bool ends_code,
                         std::vector<Span>& out);

}  // namespace highlight_scan
