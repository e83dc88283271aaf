// The two palettes against the colours they must hold, written out here rather than read from the
// code under test.
#include "core/appearance/palette.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/expected_palettes.h"

namespace {

// Each field of the palette beside its place in the table of expected colours.
struct Field {
    // A row holds pointers to members rather than colours, so one table serves both the dark and
    // the light palette.
    const char* name;
    std::string_view palette::Palette::*member;
    std::string_view ExpectedPalette::*expected;
};

constexpr Field fields[] = {
    {"bg_main", &palette::Palette::bg_main, &ExpectedPalette::bg_main},
    {"bg_sidebar", &palette::Palette::bg_sidebar, &ExpectedPalette::bg_sidebar},
    {"fg_main", &palette::Palette::fg_main, &ExpectedPalette::fg_main},
    {"fg_sidebar", &palette::Palette::fg_sidebar, &ExpectedPalette::fg_sidebar},
    {"cursor_color", &palette::Palette::cursor_color, &ExpectedPalette::cursor_color},
    {"keyword", &palette::Palette::keyword, &ExpectedPalette::keyword},
    {"string", &palette::Palette::string, &ExpectedPalette::string},
    {"comment", &palette::Palette::comment, &ExpectedPalette::comment},
};

TEST(Palette, HoldsTheSixteenColours) {
    // Counts fields by size, which works while the palette holds only string views. A ninth view
    // makes the sizes differ and stops the build until a row is added; a row repeated by mistake
    // in place of another would not be noticed.
    static_assert(sizeof(palette::Palette) == std::size(fields) * sizeof(std::string_view),
                  "a field of the palette is missing from the table");
    for (const Field& f : fields) {
        // The member access f.member binds tighter than the .* operator, so no parentheses are
        // needed.
        EXPECT_EQ(palette::dark.*f.member, expected_dark.*f.expected) << f.name;
        EXPECT_EQ(palette::light.*f.member, expected_light.*f.expected) << f.name;
    }
}

TEST(Palette, TheTwoTablesAreLowerCaseHex) {
    for (const auto* p : {&palette::dark, &palette::light})
        for (const Field& field : fields) {
            const std::string_view c = p->*field.member;
            // Seven characters are '#' and six digits. This is an ASSERT because c[0] and
            // substr(1) below need a string that is not empty.
            ASSERT_EQ(c.size(), 7u);
            EXPECT_EQ(c[0], '#');
            for (char h : c.substr(1))
                EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f'));
        }
}

TEST(Palette, DarkIsChosenByItsNameAndLightByAnyOther) {
    // Compares addresses, so for_name has to return a reference to the table itself and not to an
    // equal copy.
    EXPECT_EQ(&palette::for_name("dark"), &palette::dark);
    EXPECT_EQ(&palette::for_name("light"), &palette::light);
    EXPECT_EQ(&palette::for_name("anything"), &palette::light);
    EXPECT_EQ(&palette::for_name(""), &palette::light);
    // The match is case-sensitive: "Dark" counts as any other name.
    EXPECT_EQ(&palette::for_name("Dark"), &palette::light);
}

}  // namespace
