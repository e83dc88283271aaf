/*
 * Checks that load_stream::read_text, fed a file block by block, ends with the same text or the
 * same fault as the file_format functions give for that file held whole in memory. The
 * parameterised test puts each entry of `cases` between ordinary text, then moves the block ends
 * across it through `block_sizes` and `load`. The remaining tests pin down a fault lying across
 * the 1 MB boundary, pieces that keep characters whole, a failing read and a consumer that refuses
 * a piece.
 */
#include "core/document/load_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes unsigned values so that bytes above 0x7F can be listed without a narrowing error where
// char is signed; the cast then keeps the bit pattern.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

// `text` gathers pieces whatever the outcome turns out to be, so compare it with a whole file only
// once the outcome is known to be done.
struct Loaded {
    load_stream::Result result;
    std::string text;
    std::size_t pieces = 0;
};

// Reads `file` in blocks of `block` bytes, each read call giving at most `per_read` of them.
Loaded load(const std::string& file, std::size_t block, std::size_t per_read = SIZE_MAX) {
    Loaded out;
    std::size_t at = 0;
    out.result = load_stream::read_text(
        [&](char* into, std::size_t room) -> std::int64_t {
            // Once `at` reaches the file size this gives 0, which is how the callback reports the
            // end of the file. A count below `room` but above 0 is merely a short read.
            const std::size_t n = std::min({room, per_read, file.size() - at});
            std::copy_n(file.data() + at, n, into);
            at += n;
            return std::int64_t(n);
        },
        [&](std::string_view piece) {
            out.text += piece;
            ++out.pieces;
            return true;
        },
        block);
    return out;
}

// Block sizes that put every byte of [from, to) at the start of a block, every small size, and
// one larger than the file.
std::set<std::size_t> block_sizes(std::size_t from, std::size_t to, std::size_t file_size) {
    std::set<std::size_t> sizes;
    for (std::size_t b = 1; b <= 9; ++b) sizes.insert(b);
    // Starts at 1 at the least, because a block of 0 bytes could never move forward. With `from` 7
    // and a three-byte fault, `to` is 10 and the sizes added are 7 to 11, so a first block may end
    // before, inside or just after the fault.
    for (std::size_t edge = std::max<std::size_t>(from, 1); edge <= to + 1; ++edge)
        sizes.insert(edge);
    sizes.insert(file_size + 1);
    return sizes;
}

struct Case {
    // Becomes the last part of the generated test name, so it must be unique within `cases` and
    // hold only letters, digits and underscores.
    const char* name;
    std::string at_fault;  // what the fault (or the tricky text) is made of
};

// Every kind of ill-formed UTF-8, and text whose characters and line breaks a block's end may cut.
const Case cases[] = {
    {"stray_continuation", bytes({0x80})},
    {"extra_continuation", bytes({0xC3, 0xA9, 0xA9})},
    {"invalid_byte_C0", bytes({0xC0, 0x80})},
    {"invalid_byte_FF", bytes({0xFF, 0xFE})},
    {"two_byte_then_three_byte_lead", bytes({0xD1, 0xED, 0x80, 0x80})},
    {"two_byte_then_ascii", bytes({0xC3, 'a'})},
    {"three_byte_then_lead", bytes({0xE2, 0x82, 0xE2, 0x82, 0xAC})},
    {"four_byte_then_ascii", bytes({0xF0, 0x9F, 0x98, 'x'})},
    {"four_byte_then_cr", bytes({0xF0, 0x9F, 0x98, '\r', '\n'})},
    {"overlong_three", bytes({0xE0, 0x80, 0x80})},
    {"overlong_four", bytes({0xF0, 0x8F, 0xBF, 0xBF})},
    {"surrogate", bytes({0xED, 0xA0, 0x80})},
    {"above_max", bytes({0xF4, 0x90, 0x80, 0x80})},
    {"truncated_at_end_two", bytes({0xD0})},
    {"truncated_at_end_four", bytes({0xF0, 0x9F, 0x98})},
    {"cr_then_truncated", bytes({'\r', 0xE2, 0x82})},
    {"valid_crlf_and_wide", "\r\n\xD0\xB6\r\r\n\xF0\x9F\x98\x80\r\xE2\x82\xAC\r"},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages,
// instead of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class LoadStream : public ::testing::TestWithParam<Case> {};

// Against the check of the whole file: same fault, offset and message, or the same text, for
// every block size.
TEST_P(LoadStream, GivesWhatTheWholeFileGivesWhereverABlockEnds) {
    const std::string before = "ab\r\nж ";
    // The empty ending leaves the fault at the very end of the file, where a character can be
    // truncated; "tail\r" makes the same bytes run into a letter, and closes the file with a CR
    // that no LF follows.
    for (const std::string& after : {std::string(), std::string("tail\r")}) {
        const std::string file = before + GetParam().at_fault + after;
        // Taken from the raw bytes before line breaks are normalised, so the expected offset
        // counts every CR of the file.
        const auto whole = file_format::find_utf8_error(file);
        std::string whole_text = file;
        // Normalising works in place and returns the new length; without the resize, leftover
        // bytes would stay at the end of the expected text.
        whole_text.resize(file_format::normalise_line_breaks(whole_text.data(), whole_text.size()));
        for (const std::size_t block :
             block_sizes(before.size(), before.size() + GetParam().at_fault.size(), file.size())) {
            // One byte per call makes every read short, so a block has to be put together from
            // several calls.
            for (const std::size_t per_read : {std::size_t(1), SIZE_MAX}) {
                SCOPED_TRACE("after " + std::to_string(after.size()) + " block " +
                             std::to_string(block) + " per read " + std::to_string(per_read));
                const Loaded got = load(file, block, per_read);
                if (whole) {
                    // ASSERT rather than EXPECT, since the next lines dereference `error`.
                    ASSERT_EQ(got.result.outcome, load_stream::Outcome::invalid);
                    EXPECT_EQ(got.result.error->offset, whole->offset);
                    EXPECT_EQ(got.result.error->description, whole->description);
                } else {
                    ASSERT_EQ(got.result.outcome, load_stream::Outcome::done);
                    EXPECT_EQ(got.text, whole_text);
                    // Counts the bytes read, not those handed on, which may be fewer after
                    // normalising.
                    EXPECT_EQ(got.result.bytes, file.size());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadStream, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// As reported: 1,048,574 letters, then D1 ED 80 80, so that the first block of 1 MB ends in D1 ED.
TEST(LoadStream, AFaultAtTheEndOfTheFirstMegabyteIsNamedAsAtTheStart) {
    const std::string fault = bytes({0xD1, 0xED, 0x80, 0x80});
    // The file is 1,048,578 bytes long and the fault starts at offset 1,048,574. ED, at 1,048,575,
    // is the last byte of the first block, and the 80 that follows it opens the second.
    const std::string file = std::string((std::size_t(1) << 20) - 2, 'a') + fault;
    const Loaded got = load(file, load_stream::block_bytes);
    ASSERT_EQ(got.result.outcome, load_stream::Outcome::invalid);
    EXPECT_EQ(got.result.error->offset, file.size() - 4);
    EXPECT_EQ(got.result.error->description, "неполная последовательность UTF-8 в позиции " +
                                                 std::to_string(file.size() - 4) +
                                                 ": за ведущим байтом 0xD1 следует 0xED");
    // Only the part from the colon on is compared, because the position before it differs:
    // 1,048,574 here, 0 when the fault stands alone.
    EXPECT_EQ(got.result.error->description.substr(got.result.error->description.find(':')),
              file_format::find_utf8_error(fault)->description.substr(
                  file_format::find_utf8_error(fault)->description.find(':')));
}

TEST(LoadStream, EachPieceHoldsWholeCharactersAndAReadFailureStops) {
    std::string file;
    // Each round is 10 bytes: 2 + 2 + 4 for the characters and 2 for the line break. A cut after 7
    // bytes therefore falls three bytes into the emoji.
    for (int i = 0; i < 50; ++i) file += "жё😀\r\n";
    std::size_t calls = 0;
    std::string text;
    const auto result = load_stream::read_text(
        [&, at = std::size_t(0)](char* into, std::size_t room) mutable -> std::int64_t {
            // The negative count reports a failure on the sixth call, long before the 500 bytes
            // run out at 7 a block, so the outcome cannot be mistaken for a normal end.
            if (++calls == 6) return -1;
            const std::size_t n = std::min(room, file.size() - at);
            std::copy_n(file.data() + at, n, into);
            at += n;
            return std::int64_t(n);
        },
        [&](std::string_view piece) {
            EXPECT_FALSE(file_format::find_utf8_error(piece)) << "a character cut in two";
            // A CR at the end of a piece would mean its line break was passed on before the next
            // byte showed whether an LF belongs to it. Calling back() also relies on no piece
            // being empty.
            EXPECT_NE(piece.back(), '\r');
            text += piece;
            return true;
        },
        7);
    EXPECT_EQ(result.outcome, load_stream::Outcome::read_failed);
    // Text delivered before the failure stays with the consumer.
    EXPECT_FALSE(text.empty());
}

TEST(LoadStream, APieceRefusedStopsTheRead) {
    const std::string file(100, 'x');
    std::size_t taken = 0;
    const auto result = load_stream::read_text(
        [&, at = std::size_t(0)](char* into, std::size_t room) mutable -> std::int64_t {
            const std::size_t n = std::min(room, file.size() - at);
            std::copy_n(file.data() + at, n, into);
            at += n;
            return std::int64_t(n);
        },
        [&](std::string_view) { return ++taken < 3; }, 10);
    EXPECT_EQ(result.outcome, load_stream::Outcome::stopped);
    EXPECT_EQ(taken, 3u);
}

}  // namespace
