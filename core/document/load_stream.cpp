#include "core/document/load_stream.h"

#include <cstring>
#include <string>

namespace load_stream {

Result read_text(const ReadBlock& read, const TakePiece& take, std::size_t block) {
    if (block == 0) block = block_bytes;
    // What waits for the next block: up to three bytes of a character and a CR before them.
    constexpr std::size_t most_carried = 4;
    std::string buffer(block + most_carried, '\0');
    std::size_t carry = 0;
    Result result;
    for (;;) {
        std::size_t filled = 0;
        bool end = false;
        while (filled < block) {
            const std::int64_t got = read(buffer.data() + carry + filled, block - filled);
            if (got < 0) {
                result.outcome = Outcome::read_failed;
                return result;
            }
            if (got == 0) {
                end = true;
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        const std::size_t size = carry + filled;
        std::size_t judged = 0;
        if (auto bad = file_format::find_utf8_error_in_piece(
                {buffer.data(), size}, static_cast<std::size_t>(result.bytes), end, judged)) {
            result.outcome = Outcome::invalid;
            result.error = std::move(bad);
            return result;
        }
        // A CR at the end may be the first half of a CR LF.
        if (!end && judged > 0 && buffer[judged - 1] == '\r') --judged;
        if (judged > 0) {
            // Most files hold no CR at all: memchr finds that at memory speed.
            const std::size_t length =
                std::memchr(buffer.data(), '\r', judged)
                    ? file_format::normalise_line_breaks(buffer.data(), judged)
                    : judged;
            result.bytes += judged;
            if (length > 0 && !take({buffer.data(), length})) {
                result.outcome = Outcome::stopped;
                return result;
            }
        }
        carry = size - judged;
        std::memmove(buffer.data(), buffer.data() + judged, carry);
        if (end) return result;
    }
}

}  // namespace load_stream
