#include "core/editor/longest_line.h"

#include <cstring>

namespace text_stats {

void LongestLine::add(std::string_view piece) {
    // memchr: one pass at memory speed, beside the read of a 1 GB file on the load's worker.
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        const void* lf = std::memchr(p, '\n', std::size_t(end - p));
        if (!lf) {
            current += end - p;
            return;
        }
        const char* at = static_cast<const char*>(lf);
        longest_done = std::max(longest_done, current + (at - p));
        current = 0;
        ++line_breaks;
        p = at + 1;
    }
}

}  // namespace text_stats
