// How a document's bytes on disk relate to the text in the editor: strict UTF-8 only, line breaks
// kept as LF in memory and written with the platform's separator, and the name shown in the title.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace file_format {

struct Utf8Error {
    std::size_t offset;       // first byte of the offending sequence (or the stray byte itself)
    std::string description;  // the user's message, in Russian: the kind of fault and the offset
    bool cut_off = false;     // a sequence that runs past the end of the bytes
};

// The first ill-formed sequence of `bytes`, or nothing when all of it is well-formed UTF-8.
// Rejected: stray continuation bytes, 0xC0/0xC1/0xF5..0xFF, a lead byte followed too soon by a
// byte that is not a continuation byte, a sequence cut off by the end of the bytes, overlong
// forms, encoded surrogates and values above U+10FFFF. A BOM and NUL are valid text.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes);

// The same for one piece of a longer text that starts at byte `base` of it, offsets and the
// message counted from the start of the whole. Unless `last`, a sequence cut off by the piece's
// end is not judged: `judged` tells where the judged bytes end, and the rest starts the next piece
// (at most three bytes). Fault and message are those of the whole text, wherever pieces end.
std::optional<Utf8Error> find_utf8_error_in_piece(std::string_view bytes, std::size_t base,
                                                  bool last, std::size_t& judged);

// CR LF and lone CR each become one LF, in place; returns the new length (the first n bytes).
std::size_t normalise_line_breaks(char* data, std::size_t size);

// "\r\n" on Windows, "\n" elsewhere.
std::string_view platform_line_separator();

// Appends `text` to `out` with each LF written as `separator`; nothing else is added.
void append_with_separator(std::string& out, std::string_view text, std::string_view separator);

// The last component after the last '\\' or '/'; for a drive-relative "C:name", what follows the
// colon. "dir/" gives "".
std::string base_name(std::string_view path);

}  // namespace file_format
