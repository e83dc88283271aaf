// The colours each palette must show, written out here rather than read from the code under test;
// the palette's own test and the tests of the window both check against this one table.
#pragma once

#include <ostream>
#include <string_view>

struct ExpectedPalette {
    const char* name;
    std::string_view bg_main, bg_sidebar, fg_main, fg_sidebar, cursor_color, keyword, string,
        comment;
};

inline constexpr ExpectedPalette expected_dark{
    "dark", "#1e1e1e", "#2d2d2d", "#ffffff", "#cccccc", "#ffffff", "#ff79c6", "#f1fa8c", "#6272a4"};
inline constexpr ExpectedPalette expected_light{"light",   "#ffffff", "#f3f3f3",
                                                "#000000", "#333333", "#000000",
                                                "#af00db", "#a31515", "#008000"};

// A failing row names its palette.
inline void PrintTo(const ExpectedPalette& p, std::ostream* os) {
    *os << p.name;
}
