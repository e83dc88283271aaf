// The two colour palettes, as data. Colours are "#rrggbb", lower case.
#pragma once

#include <string_view>

namespace palette {

struct Palette {
    std::string_view bg_main;
    std::string_view bg_sidebar;
    std::string_view fg_main;
    std::string_view fg_sidebar;
    std::string_view cursor_color;
    std::string_view keyword;
    std::string_view string;
    std::string_view comment;
};

inline constexpr Palette dark{"#1e1e1e", "#2d2d2d", "#ffffff", "#cccccc",
                              "#ffffff", "#ff79c6", "#f1fa8c", "#6272a4"};
inline constexpr Palette light{"#ffffff", "#f3f3f3", "#000000", "#333333",
                               "#000000", "#af00db", "#a31515", "#008000"};

// "dark" selects the dark palette; every other name the light one.
constexpr const Palette& for_name(std::string_view name) {
    return name == "dark" ? dark : light;
}

}  // namespace palette
