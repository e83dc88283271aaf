// How a file's bytes become the editor's text: read in blocks of bounded size, checked as UTF-8
// and with CR LF and lone CR turned into LF as they come, so that a fault is known before the
// document changes and no whole copy of the file is ever needed to find it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/document/file_format.h"

namespace load_stream {

// Bytes of the file read at a time: no whole copy of a file ever stands beside the document,
// and each block stays in the processor's caches while it is checked and inserted.
inline constexpr std::size_t block_bytes = std::size_t(1) << 20;

// Reads up to `room` bytes into `into`: how many, 0 at the end of the file, or -1 on a failure.
using ReadBlock = std::function<std::int64_t(char* into, std::size_t room)>;
// Takes the next piece of the text: whole characters only, line breaks as LF. Returning false
// stops the read.
using TakePiece = std::function<bool(std::string_view text)>;

enum class Outcome { done, read_failed, invalid, stopped };

struct Result {
    Outcome outcome = Outcome::done;
    std::optional<file_format::Utf8Error> error;  // with `invalid`: the first fault of the file
    std::uint64_t bytes = 0;                      // of the file, judged and handed on
};

// Reads the whole file through `read` in blocks of `block` bytes and hands its text to `take`,
// piece by piece. Fault, offset and message never depend on where a block ends: a character or
// a CR LF cut by a block's end waits for the next block.
Result read_text(const ReadBlock& read, const TakePiece& take, std::size_t block = block_bytes);

}  // namespace load_stream
