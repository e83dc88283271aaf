// Views into the component's buffer for ranges that reach outside the document: the component
// hands back a pointer for any range it is asked about, past its buffer's end too.
#include <gtest/gtest.h>

#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

struct ViewCase {
    const char* name;
    Pos begin, end;
    std::string_view expected;
};

class ViewRanges : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewRanges, StayInsideTheDocument) {
    const ViewCase& c = GetParam();
    EditorFixture f;
    f.area().add_text("abcdef");
    const std::string_view v = f.area().view(c.begin, c.end);
    // Compared as a copy, so that a view past the buffer is read in full (and caught by ASan).
    EXPECT_EQ(std::string(v), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewRanges,
                         ::testing::Values(ViewCase{"inside", 1, 4, "bcd"},
                                           ViewCase{"whole", 0, 6, "abcdef"},
                                           ViewCase{"past_the_end", 4, 4000, "ef"},
                                           ViewCase{"wholly_past_the_end", 100, 200, ""},
                                           ViewCase{"before_the_start", -5, 2, "ab"},
                                           ViewCase{"reversed", 4, 2, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewRanges, OfAnEmptyDocumentAreEmpty) {
    EditorFixture f;
    EXPECT_TRUE(f.area().view(0, 10).empty());
    EXPECT_TRUE(f.area().view(0, 0).empty());
}

}  // namespace
