/*
 * Cuts the text at fixed byte counts, even inside a character: blocks go out in order, and an LF
 * byte is never part of a longer UTF-8 sequence.
 */
#include "core/document/save_stream.h"

#include "core/document/file_format.h"

namespace save_stream {

bool stream_with_separator(std::string_view text, std::string_view separator, std::string& scratch,
                           const WriteBlock& write, std::size_t step) {
    // A step of 0 would never advance the loop.
    if (step == 0) step = block_bytes;
    for (std::size_t at = 0; at < text.size(); at += step) {
        const std::string_view part = text.substr(at, step);
        if (separator == "\n") {
            if (!write(part)) return false;
            continue;
        }
        scratch.clear();
        file_format::append_with_separator(scratch, part, separator);
        if (!write(scratch)) return false;
    }
    return true;
}

}  // namespace save_stream
