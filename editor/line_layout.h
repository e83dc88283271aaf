// Whether the editing component can lay out a line of a given length. It lays a line out whole,
// in arrays indexed by int, and takes about 12 bytes of memory per byte of the line to do it (a
// 256 MiB line peaked at 3.19 GB): a line past either limit would crash it at the first paint,
// so such a line is refused before it is shown or made.
#pragma once

#include <QString>
#include <cstdint>

namespace line_layout {

// The component keeps a line's characters and styles in arrays of length + 1 and its x
// positions in one of length + 2, all sized and indexed by int; a megabyte is left for typing
// into such a line, which the component lays out again at each key.
inline constexpr std::int64_t index_limit = 0x7FFFFFFF - 2 - (1 << 20);
inline constexpr std::int64_t bytes_per_line_byte = 12;

enum class Fit { fits, too_long, no_memory };

// Whether a line of `bytes` can be laid out now, with the memory there is.
Fit fits(std::int64_t bytes);
// Why a line of `bytes` cannot be shown, as the end of a sentence (empty when it fits).
QString refusal(Fit fit, std::int64_t bytes);

// Tests: the longest line taken, instead of index_limit (0: index_limit again).
void set_limit(std::int64_t bytes);
std::int64_t limit();

}  // namespace line_layout
