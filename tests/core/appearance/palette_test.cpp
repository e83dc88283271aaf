// The two palettes against the colours they must hold, written out here rather than read from the
// code under test.
#include "core/appearance/palette.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Colour {
    const char* field;
    std::string_view palette::Palette::*member;
    std::string_view dark;
    std::string_view light;
};

constexpr Colour colours[] = {
    {"bg_main", &palette::Palette::bg_main, "#1e1e1e", "#ffffff"},
    {"bg_sidebar", &palette::Palette::bg_sidebar, "#2d2d2d", "#f3f3f3"},
    {"fg_main", &palette::Palette::fg_main, "#ffffff", "#000000"},
    {"fg_sidebar", &palette::Palette::fg_sidebar, "#cccccc", "#333333"},
    {"cursor_color", &palette::Palette::cursor_color, "#ffffff", "#000000"},
    {"keyword", &palette::Palette::keyword, "#ff79c6", "#af00db"},
    {"string", &palette::Palette::string, "#f1fa8c", "#a31515"},
    {"comment", &palette::Palette::comment, "#6272a4", "#008000"},
};

TEST(Palette, HoldsTheSixteenColours) {
    static_assert(sizeof(palette::Palette) == std::size(colours) * sizeof(std::string_view),
                  "a field of the palette is missing from the table");
    for (const Colour& c : colours) {
        EXPECT_EQ(palette::dark.*c.member, c.dark) << c.field;
        EXPECT_EQ(palette::light.*c.member, c.light) << c.field;
    }
}

TEST(Palette, TheTwoTablesAreLowerCaseHex) {
    for (const auto* p : {&palette::dark, &palette::light})
        for (const Colour& colour : colours) {
            const std::string_view c = p->*colour.member;
            ASSERT_EQ(c.size(), 7u);
            EXPECT_EQ(c[0], '#');
            for (char h : c.substr(1))
                EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f'));
        }
}

TEST(Palette, DarkIsChosenByItsNameAndLightByAnyOther) {
    EXPECT_EQ(&palette::for_name("dark"), &palette::dark);
    EXPECT_EQ(&palette::for_name("light"), &palette::light);
    EXPECT_EQ(&palette::for_name("anything"), &palette::light);
    EXPECT_EQ(&palette::for_name(""), &palette::light);
    EXPECT_EQ(&palette::for_name("Dark"), &palette::light);
}

}  // namespace
