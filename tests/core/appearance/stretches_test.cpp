/*
 * Applies add, remove, drop_from and within to sets of half-open [begin, end) stretches and
 * compares the whole resulting set. The rows fix the form a set keeps: ascending order, stretches
 * that touch or overlap joined on add, and no empty stretch stored. The first three change the set
 * they are given; within gives back the clipped stretches as its result.
 */
#include "core/appearance/stretches.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace stretches {
void PrintTo(const Stretch& s, std::ostream* os) {
    *os << '[' << s.begin << ',' << s.end << ')';
}
}  // namespace stretches

namespace {

using stretches::Set;

struct Case {
    const char* name;
    Set before;
    // Picks the function under test, so one table can cover all three editing operations.
    enum Op { add, remove, drop_from } op;
    // An add with begin equal to end leaves the set as it was.
    std::int64_t begin, end;  // drop_from uses begin only
    Set after;
};

class StretchesTable : public ::testing::TestWithParam<Case> {};

TEST_P(StretchesTable, GivesTheExpectedSet) {
    const Case& c = GetParam();
    // The parameter is const and the operations edit in place, so they get a copy.
    Set set = c.before;
    switch (c.op) {
        case Case::add:
            stretches::add(set, c.begin, c.end);
            break;
        case Case::remove:
            stretches::remove(set, c.begin, c.end);
            break;
        case Case::drop_from:
            // Everything from begin on goes. With {1,4} and {6,9}, 7 shortens the second stretch
            // to {6,7}, 5 removes it whole, and 1 empties the set.
            stretches::drop_from(set, c.begin);
            break;
    }
    EXPECT_EQ(set, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, StretchesTable,
    ::testing::Values(
        Case{"add_to_empty", {}, Case::add, 3, 7, {{3, 7}}},
        Case{"add_empty_stretch", {{1, 2}}, Case::add, 5, 5, {{1, 2}}},
        Case{"add_before", {{10, 20}}, Case::add, 1, 5, {{1, 5}, {10, 20}}},
        Case{"add_after", {{10, 20}}, Case::add, 25, 30, {{10, 20}, {25, 30}}},
        Case{"add_touching_merges", {{10, 20}}, Case::add, 20, 30, {{10, 30}}},
        Case{"add_touching_left_merges", {{10, 20}}, Case::add, 5, 10, {{5, 20}}},
        Case{"add_bridging_two", {{1, 3}, {5, 7}, {9, 11}}, Case::add, 2, 6, {{1, 7}, {9, 11}}},
        Case{"add_covering_all", {{1, 3}, {5, 7}}, Case::add, 0, 100, {{0, 100}}},
        Case{"add_inside", {{1, 10}}, Case::add, 3, 4, {{1, 10}}},
        Case{"remove_middle_splits", {{1, 10}}, Case::remove, 3, 5, {{1, 3}, {5, 10}}},
        Case{"remove_edges", {{1, 4}, {6, 9}}, Case::remove, 3, 7, {{1, 3}, {7, 9}}},
        Case{"remove_all", {{1, 4}, {6, 9}}, Case::remove, 0, 9, {}},
        Case{"remove_outside", {{1, 4}}, Case::remove, 4, 9, {{1, 4}}},
        Case{"drop_from_inside", {{1, 4}, {6, 9}}, Case::drop_from, 7, 0, {{1, 4}, {6, 7}}},
        Case{"drop_from_gap", {{1, 4}, {6, 9}}, Case::drop_from, 5, 0, {{1, 4}}},
        Case{"drop_from_start", {{1, 4}, {6, 9}}, Case::drop_from, 1, 0, {}},
        Case{"drop_from_end", {{1, 4}}, Case::drop_from, 4, 0, {{1, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stretches, WithinClipsToTheWindow) {
    const Set set = {{1, 4}, {6, 9}, {12, 15}};
    // The window [3,13) cuts the outer stretches to {3,4} and {12,13} and leaves {6,9} whole.
    EXPECT_EQ(stretches::within(set, 3, 13), (Set{{3, 4}, {6, 9}, {12, 13}}));
    // The window [4,6) only touches its neighbours at 4 and 6, which must give no stretch at all
    // rather than empty ones.
    EXPECT_EQ(stretches::within(set, 4, 6), Set{});
}

}  // namespace
