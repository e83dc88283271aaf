// Where find dialogs go: beside the main window, cascaded, on the screen.
#include "core/search/dialog_place.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dialog_place {
// Has to stand in the namespace of Rect, where GoogleTest looks for it by the argument's type. A
// failed comparison then reads "1108,100 390x180" instead of a dump of bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}
}  // namespace dialog_place

namespace {

using dialog_place::Rect;

// Rows are filled in by position, and window and screen have the same type, so swapping them would
// still compile. The placed rectangle includes the size, because a dialog larger than the screen
// is expected to be cut down to it.
struct PlaceCase {
    const char* name;
    Rect window, screen;
    int steps;
    Rect placed;
};
// Names the row in a failure's output; the rectangles themselves are printed by the comparison.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogPlace : public ::testing::TestWithParam<PlaceCase> {};

// A dialog of 390 x 180 with its frame, as on a screen of 1920 x 1080.
constexpr dialog_place::Size dialog{390, 180};
// The largest x that keeps the whole dialog on this screen is 1920 - 390 = 1530, and the largest y
// is 1080 - 180 = 900. Rows pushed back from the right or bottom edge end at these values.
constexpr Rect full_hd{0, 0, 1920, 1080};

// Position and size are compared together, so a right place with a wrong size fails too.
TEST_P(DialogPlace, Places) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(dialog_place::place(c.window, c.screen, dialog, c.steps), c.placed);
}

// The expected values follow from a gap of 8 beside the window and a cascade of 30 down and 30
// away from it per step. On the right, 100 + 1000 + 8 = 1108, and one step gives 1138, 130. On the
// left, 800 - 8 - 390 = 402, then 372. A width of 1522 just fits, as 1522 + 8 + 390 = 1920. From y
// 800 the third step reaches 890; a fourth would reach 920, past the limit of 900, so it returns
// to 1108, 800.
INSTANTIATE_TEST_SUITE_P(
    Rule, DialogPlace,
    ::testing::Values(
        PlaceCase{"right_of_the_window", {100, 100, 1000, 700}, full_hd, 0, {1108, 100, 390, 180}},
        PlaceCase{"the_second_a_step_down_and_away",
                  {100, 100, 1000, 700},
                  full_hd,
                  1,
                  {1138, 130, 390, 180}},
        PlaceCase{"the_third_two_steps", {100, 100, 1000, 700}, full_hd, 2, {1168, 160, 390, 180}},
        PlaceCase{"left_where_the_right_has_no_room",
                  {800, 100, 1000, 700},
                  full_hd,
                  0,
                  {402, 100, 390, 180}},
        PlaceCase{"left_cascades_away_from_the_window",
                  {800, 100, 1000, 700},
                  full_hd,
                  1,
                  {372, 130, 390, 180}},
        PlaceCase{"just_fits_on_the_right", {0, 0, 1522, 700}, full_hd, 0, {1530, 0, 390, 180}},
        PlaceCase{"one_pixel_short_goes_left_if_that_has_room",
                  {400, 0, 1123, 700},
                  full_hd,
                  0,
                  {2, 0, 390, 180}},
        PlaceCase{"a_cascade_that_fits_only_once_keeps_its_column",
                  {0, 0, 1522, 700},
                  full_hd,
                  2,
                  {1530, 60, 390, 180}},
        PlaceCase{"a_full_screen_window_gets_it_over_its_right_edge",
                  full_hd,
                  full_hd,
                  0,
                  {1530, 0, 390, 180}},
        PlaceCase{"no_room_either_side_takes_the_wider",
                  {300, 0, 1500, 1080},
                  full_hd,
                  0,
                  {0, 0, 390, 180}},
        PlaceCase{"no_room_either_side_equal_takes_the_right",
                  {150, 0, 1620, 1080},
                  full_hd,
                  0,
                  {1530, 0, 390, 180}},
        PlaceCase{"a_window_above_the_screen_top_starts_at_the_top",
                  {100, -50, 1000, 700},
                  full_hd,
                  0,
                  {1108, 0, 390, 180}},
        PlaceCase{"a_low_window_keeps_the_dialog_on_screen",
                  {100, 1000, 1000, 700},
                  full_hd,
                  0,
                  {1108, 900, 390, 180}},
        PlaceCase{"past_the_bottom_the_cascade_starts_again",
                  {100, 800, 1000, 200},
                  full_hd,
                  4,
                  {1108, 800, 390, 180}},
        PlaceCase{"the_last_row_before_the_bottom",
                  {100, 800, 1000, 200},
                  full_hd,
                  3,
                  {1198, 890, 390, 180}},
        PlaceCase{"a_second_screen_to_the_right",
                  {2000, 50, 800, 600},
                  {1920, 0, 1280, 1024},
                  0,
                  {2808, 50, 390, 180}},
        PlaceCase{"the_available_area_leaves_out_a_panel",
                  {0, 0, 1000, 650},
                  {0, 32, 1920, 1048},
                  0,
                  {1008, 32, 390, 180}},
        PlaceCase{"a_screen_smaller_than_the_dialog",
                  {0, 0, 300, 100},
                  {0, 0, 300, 100},
                  1,
                  {0, 0, 300, 100}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
