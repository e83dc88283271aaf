// The rules that turn what the platform reports into "light" or "dark".
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "core/appearance/system_theme_rules.h"

namespace {

// Registry value types as numbered in winnt.h, written out so that the rule is checked against
// Windows' numbering rather than against the program's own constant.
constexpr unsigned long reg_none = 0;
constexpr unsigned long reg_sz = 1;
constexpr unsigned long reg_binary = 3;
constexpr unsigned long reg_dword = 4;
constexpr unsigned long reg_dword_big_endian = 5;
constexpr unsigned long reg_qword = 11;

struct RegistryCase {
    const char* name;
    // When false, the value is missing and the answer is "dark" whatever type and data hold, even
    // a leftover 1.
    bool found;
    unsigned long type;
    // Least significant byte first for the plain dword and qword rows: {1, 1, 0, 0} is 1 + 256 =
    // 257.
    std::vector<unsigned char> data;  // the value's bytes as the registry returns them
    const char* theme;
};

TEST(SystemTheme, RegistryValueRule) {
    // Light needs a value that was found, has the dword or qword type with its full 4 or 8 bytes,
    // and equals 1 as a whole. The rows 257 and 2^32+1 have a first byte of 1 and catch a check
    // that reads only part of the value; the short rows catch one that ignores the size.
    const RegistryCase cases[] = {
        {"dword 1", true, reg_dword, {1, 0, 0, 0}, "light"},
        {"dword 0", true, reg_dword, {0, 0, 0, 0}, "dark"},
        {"dword 2", true, reg_dword, {2, 0, 0, 0}, "dark"},
        {"dword 256+1", true, reg_dword, {1, 1, 0, 0}, "dark"},
        {"dword all ones", true, reg_dword, {0xFF, 0xFF, 0xFF, 0xFF}, "dark"},
        {"dword of two bytes", true, reg_dword, {1, 0}, "dark"},
        {"qword 1", true, reg_qword, {1, 0, 0, 0, 0, 0, 0, 0}, "light"},
        {"qword 0", true, reg_qword, {0, 0, 0, 0, 0, 0, 0, 0}, "dark"},
        {"qword 2", true, reg_qword, {2, 0, 0, 0, 0, 0, 0, 0}, "dark"},
        {"qword 2^32+1", true, reg_qword, {1, 0, 0, 0, 1, 0, 0, 0}, "dark"},
        {"qword of four bytes", true, reg_qword, {1, 0, 0, 0}, "dark"},
        {"big-endian dword", true, reg_dword_big_endian, {0, 0, 0, 1}, "dark"},
        {"string \"1\"", true, reg_sz, {'1', 0, 0, 0}, "dark"},
        {"binary 01000000", true, reg_binary, {1, 0, 0, 0}, "dark"},
        {"no type", true, reg_none, {1, 0, 0, 0}, "dark"},
        {"missing, stale 1", false, reg_dword, {1, 0, 0, 0}, "dark"},
        {"missing", false, reg_none, {}, "dark"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(theme_from_registry_value(c.found, c.type, c.data), c.theme) << c.name;
    }
}

TEST(SystemTheme, ColorSchemeRule) {
    const struct {
        // An empty optional stands for having no number at all and is kept apart from 0, though
        // both lead to "dark". Only 2 gives "light".
        std::optional<unsigned> value;
        const char* theme;
    } cases[] = {
        {std::nullopt, "dark"}, {0u, "dark"}, {1u, "dark"},
        {2u, "light"},          {3u, "dark"}, {UINT_MAX, "dark"},
    };
    for (const auto& c : cases) {
        // The value is read only when present, so the row without one prints "none".
        EXPECT_EQ(theme_from_color_scheme(c.value), c.theme)
            << (c.value ? std::to_string(*c.value) : "none");
    }
}

}  // namespace
