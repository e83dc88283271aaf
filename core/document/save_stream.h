// How the editor's text goes to a file: in blocks of bounded size, straight from the component's
// buffer, with the platform's line separator put in as it streams out, so that saving never needs
// a second copy of the document.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace save_stream {

// Bytes of the text taken per block: a block written holds at most this many times the
// separator's length.
inline constexpr std::size_t block_bytes = std::size_t(1) << 20;

using WriteBlock = std::function<bool(std::string_view)>;

// Hands `text` to `write` block by block, each LF written as `separator`; stops and returns false
// as soon as `write` does. With "\n" the blocks are views of `text` itself; otherwise they are
// built in `scratch`, which is reused (pass the same one for every piece of a document).
bool stream_with_separator(std::string_view text, std::string_view separator, std::string& scratch,
                           const WriteBlock& write, std::size_t step = block_bytes);

}  // namespace save_stream
