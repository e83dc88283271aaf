// Faults the fuzz targets found, as plain tests.
#include <gtest/gtest.h>

#include <string>

#include "core/document/file_format.h"

namespace {

// The block-wise check as a load runs it: `block` bytes at a time, what one block leaves unjudged
// carried in front of the next.
std::string block_wise(const std::string& bytes, std::size_t block) {
    std::string piece;
    std::size_t base = 0;
    for (std::size_t at = 0;; at += block) {
        const std::size_t got = at < bytes.size() ? std::min(block, bytes.size() - at) : 0;
        piece.append(bytes, std::min(at, bytes.size()), got);
        const bool last = got < block;
        std::size_t judged = 0;
        if (const auto bad = file_format::find_utf8_error_in_piece(piece, base, last, judged))
            return bad->description;
        base += judged;
        piece.erase(0, judged);
        if (last) return "";
    }
}

struct EdgeCase {
    const char* name;
    std::string bytes;
    std::size_t block;
};

class LeadBeforeALeadAtABlockEnd : public ::testing::TestWithParam<EdgeCase> {};

// A lead byte, then another lead byte that is its block's last: the first must be judged with
// the byte that follows it, which is in the same block, as a whole read judges it.
TEST_P(LeadBeforeALeadAtABlockEnd, IsReportedAsTheWholeFileReadsIt) {
    const EdgeCase& c = GetParam();
    const auto whole = file_format::find_utf8_error(c.bytes);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(block_wise(c.bytes, c.block), whole->description);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LeadBeforeALeadAtABlockEnd,
    ::testing::Values(
        EdgeCase{"d1_ed_at_the_mib_edge", std::string((1 << 20) - 2, 'a') + "\xD1\xED\x80\x80",
                 std::size_t(1) << 20},
        EdgeCase{"d1_d1_in_small_blocks", std::string("\xD1\xB5\xD0\x81\xD1\xD1\x82"), 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
