#include "core/appearance/system_theme_rules.h"

#include <cstdint>

std::string theme_from_color_scheme(std::optional<unsigned> value) {
    return value == 2u ? "light" : "dark";
}

std::string theme_from_registry_value(bool found, unsigned long type,
                                      std::span<const unsigned char> data) {
    // Only the numeric types are read as numbers; a string "1" left by a hand-edited .reg file
    // keeps the dark default rather than being parsed.
    if (!found) return "dark";
    const bool number = (type == registry_dword_type && data.size() == 4) ||
                        (type == registry_qword_type && data.size() == 8);
    if (!number) return "dark";
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < data.size(); ++i) value |= std::uint64_t(data[i]) << (8 * i);
    return value == 1 ? "light" : "dark";
}
