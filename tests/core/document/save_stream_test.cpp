// The save's streaming of the text: the same bytes as a whole-document conversion, in blocks of
// bounded size, with no copy when the separator is LF, and a stop at the first failed write.
#include "core/document/save_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/document/file_format.h"
#include "support/random_text.h"

namespace {

// step counts bytes of the source text, before any line break is replaced, so a block handed to
// the writer can be longer than step when the separator is longer than one byte.
struct StreamCase {
    const char* name;
    std::string text;
    std::string separator;
    std::size_t step;
};

class StreamTable : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTable, WritesWhatAWholeConversionGivesInBoundedBlocks) {
    const StreamCase& c = GetParam();
    std::string expected;
    file_format::append_with_separator(expected, c.text, c.separator);
    std::string written;
    std::size_t blocks = 0;
    std::string scratch;
    const bool ok = save_stream::stream_with_separator(
        c.text, c.separator, scratch,
        [&](std::string_view block) {
            ++blocks;
            // The worst block is made of breaks alone, each growing to the separator's length: in
            // only_breaks, 2 source bytes become 4 with CRLF.
            EXPECT_LE(block.size(), c.step * c.separator.size());
            if (c.separator == "\n") {
                // Straight from the text, no copy.
                EXPECT_GE(block.data(), c.text.data());
                // The end is checked as well as the start, since a block could begin inside the
                // text and run past it.
                EXPECT_LE(block.data() + block.size(), c.text.data() + c.text.size());
            }
            written.append(block);
            return true;
        },
        c.step);
    EXPECT_TRUE(ok);
    EXPECT_EQ(written, expected);
    // The division rounds up: 5 breaks at step 2 take 3 blocks, 8 bytes at step 4 take 2, and an
    // empty text takes none, so the writer is not called at all.
    EXPECT_EQ(blocks, (c.text.size() + c.step - 1) / c.step);
}

std::string lines_of(std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += "x = 1  # строка\n";
    // The cut goes by bytes and may split a letter. 100000 bytes are 4545 lines of 22 bytes and 10
    // more, which ends one byte into the first Cyrillic letter; the streaming must carry such a
    // tail through unchanged.
    s.resize(bytes);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StreamTable,
    ::testing::Values(StreamCase{"empty", "", "\r\n", 4}, StreamCase{"empty_lf", "", "\n", 4},
                      StreamCase{"one_block", "a\nb", "\r\n", 16},
                      StreamCase{"break_at_block_end", "abc\ndef\n", "\r\n", 4},
                      StreamCase{"only_breaks", "\n\n\n\n\n", "\r\n", 2},
                      StreamCase{"lf_kept", "ab\ncd\nef", "\n", 3},
                      StreamCase{"long_separator", "a\nb\nc", "<br>", 2},
                      StreamCase{"many_blocks_crlf", lines_of(100000), "\r\n", 4096},
                      StreamCase{"many_blocks_lf", lines_of(100000), "\n", 4096},
                      StreamCase{"default_step", lines_of(3 * save_stream::block_bytes + 5), "\r\n",
                                 save_stream::block_bytes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stream, PiecesStreamedOneAfterAnotherGiveTheWholeText) {
    // The editor hands its text over in two pieces split at an arbitrary byte (its gap).
    std::mt19937 rng(11);
    const std::string text = random_text(rng, {"a", "\n", "ж", " ", "\n\n", "word"}, 20000);
    std::string whole;
    file_format::append_with_separator(whole, text, "\r\n");
    // Splits at 0 and at the end make one piece empty, which must succeed and add nothing. Splits
    // at 1 and 4095 shift the second piece's blocks against those of an unsplit text.
    for (std::size_t split :
         {std::size_t(0), std::size_t(1), std::size_t(4095), text.size() / 2, text.size()}) {
        // Both pieces share scratch, so whatever the first call leaves in it must not reach the
        // output of the second.
        std::string written, scratch;
        for (std::string_view piece :
             {std::string_view(text).substr(0, split), std::string_view(text).substr(split)})
            ASSERT_TRUE(save_stream::stream_with_separator(
                piece, "\r\n", scratch,
                [&](std::string_view block) {
                    written.append(block);
                    return true;
                },
                4096));
        EXPECT_EQ(written, whole) << "split at " << split;
    }
}

TEST(Stream, StopsAtTheFirstFailedWrite) {
    for (const char* separator : {"\n", "\r\n"}) {
        // The writer accepts the first block and refuses the second. At 1000 bytes a block, 10000
        // bytes would need ten calls, so a count of exactly 2 shows that nothing is written after
        // the refusal.
        int calls = 0;
        std::string scratch;
        EXPECT_FALSE(save_stream::stream_with_separator(
            lines_of(10000), separator, scratch, [&](std::string_view) { return ++calls < 2; },
            1000));
        EXPECT_EQ(calls, 2) << separator;
    }
}

}  // namespace
