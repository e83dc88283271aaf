// Line breaks both ways: CR LF and lone CR to LF in place, over the whole text and block by
// block as a load feeds it (a CR at a block's end takes the LF that starts the next block with
// it), and the save stream with the platform separator and with others, in blocks of sizes the
// input chooses; against a plain loop over the whole text.
#include <string>

#include "core/document/file_format.h"
#include "core/document/save_stream.h"
#include "tests/fuzz/fuzz.h"

namespace {

std::string normalised(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r') {
            out += s[i];
            continue;
        }
        out += '\n';
        if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return out;
}

std::string with_separator(std::string_view s, std::string_view separator) {
    std::string out;
    for (const char c : s) {
        if (c == '\n')
            out += separator;
        else
            out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::size_t step = 1 + in.below(64);
    const std::size_t separator_choice = in.below(4);
    // Most bytes of the text become CR, LF or a letter, so breaks are dense.
    std::string text;
    for (const char b : in.rest()) {
        const auto u = static_cast<unsigned char>(b);
        text += u < 0x50 ? '\r' : u < 0xA0 ? '\n' : u < 0xF0 ? char('a' + u % 26) : char(u);
    }
    const std::string expected = normalised(text);

    std::string whole = text;
    whole.resize(file_format::normalise_line_breaks(whole.data(), whole.size()));
    FUZZ_CHECK(whole == expected, "in place: %zu bytes against %zu", whole.size(), expected.size());

    // Block by block, as a load does it.
    std::string joined;
    bool lf_to_skip = false;
    for (std::size_t at = 0, k = 0; at < text.size(); ++k) {
        const std::size_t n =
            std::min(text.size() - at, k % 3 == 0 ? step : 1 + (step * 7 + k) % 13);
        std::string block = text.substr(at, n);
        at += n;
        const std::size_t skip = lf_to_skip && block[0] == '\n' ? 1 : 0;
        lf_to_skip = block.back() == '\r';
        joined.append(block.data() + skip,
                      file_format::normalise_line_breaks(block.data() + skip, block.size() - skip));
    }
    FUZZ_CHECK(joined == expected, "block-wise: %zu bytes against %zu", joined.size(),
               expected.size());

    // Saving: the text the editor holds has LF only.
    static const std::string_view separators[] = {"\r\n", "\n", "\r", "<break of many bytes>"};
    const std::string_view separator = separator_choice == 0
                                           ? file_format::platform_line_separator()
                                           : separators[separator_choice];
    const std::string want = with_separator(expected, separator);
    std::string appended = "x";
    file_format::append_with_separator(appended, expected, separator);
    FUZZ_CHECK(appended == "x" + want, "append: %zu bytes against %zu", appended.size(),
               want.size() + 1);
    std::string streamed, scratch;
    std::size_t blocks = 0;
    const bool ok = save_stream::stream_with_separator(
        expected, separator, scratch,
        [&](std::string_view block) {
            FUZZ_CHECK(block.size() <= step * separator.size(), "block of %zu bytes, step %zu",
                       block.size(), step);
            streamed.append(block);
            ++blocks;
            return true;
        },
        step);
    FUZZ_CHECK(ok && streamed == want, "stream: %zu bytes against %zu", streamed.size(),
               want.size());
    FUZZ_CHECK(blocks == (expected.size() + step - 1) / step, "%zu blocks", blocks);
    // And read back, the text comes out as it went in (for separators a load reads as one break).
    if (separator == "\r\n" || separator == "\n" || separator == "\r") {
        std::string back = streamed;
        back.resize(file_format::normalise_line_breaks(back.data(), back.size()));
        FUZZ_CHECK(back == expected, "round trip through \"%s\"", separator == "\n" ? "LF" : "CR");
    }
    // A write that fails stops the stream at once.
    std::size_t calls = 0;
    const bool stopped = save_stream::stream_with_separator(
        expected, separator, scratch, [&](std::string_view) { return ++calls < 2; }, step);
    FUZZ_CHECK(stopped == (blocks < 2) && calls == std::min<std::size_t>(blocks, 2), "%zu calls",
               calls);
    return 0;
}
