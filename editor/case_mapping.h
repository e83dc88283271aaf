// Upper- and lower-casing with the Unicode Standard's full default mappings (ICU, root locale),
// on UTF-8 text: "ß" becomes "SS", a final capital sigma becomes "ς", text may grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace case_mapping {

enum class Case { upper, lower };

// The whole of `text` converted. Ill-formed bytes are copied unchanged.
std::string convert(std::string_view text, Case to);

// Whether the byte can end a piece that converts on its own exactly as it does inside the whole
// text: an ASCII byte that is neither a cased letter nor case-ignorable, which the mappings'
// only context rule (final sigma) never looks across.
bool is_cut_byte(unsigned char byte);

// The end of the first piece of `text` to convert on its own: just after the last cut byte
// among the first `size` bytes (preferring a line break), or else after the first cut byte
// beyond them, or else the whole text.
std::size_t piece_end(std::string_view text, std::size_t size);

}  // namespace case_mapping
