// Offsets in UTF-16 code units, which is what Qt's accessibility counts in, over the document's
// UTF-8 bytes. The rule is the toolbox's (core/utf8.h): a character starts at every byte that
// is not a continuation byte; a character whose first byte is 0xF0 or above is written with two
// code units (a surrogate pair), any other with one. On well-formed text that is exactly the
// editing component's own count, which keeps the code units of every line start in its line
// index; both are only ever asked about the document, which holds well-formed text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace utf16 {

// The code units of the characters that start in `text`.
std::int64_t units(std::string_view text);

struct Prefix {
    std::size_t bytes;   // the length of the start of `text` taken
    std::int64_t units;  // its code units: `count`, or fewer
};
// The longest start of `text` of at most `count` code units that ends before a character start
// (or at the end of `text`): an offset inside a surrogate pair stops before the pair.
Prefix prefix(std::string_view text, std::int64_t count);

}  // namespace utf16
