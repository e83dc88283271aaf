// The light/dark preference of the desktop, read from the platform each time it is asked for, so a
// change made while the editor runs is seen at the next call.
#pragma once

#include <optional>
#include <string>

// "light" or "dark". Never blocks for long, never shows or logs anything; every failure reads as
// "dark".
std::string read_system_theme();

// The XDG portal's org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 has
// no preference. Only 2 gives "light"; an absent or unknown value gives "dark".
std::string theme_from_color_scheme(std::optional<unsigned> value);

// REG_DWORD as numbered in winnt.h, so the Windows rule can be checked without windows.h.
inline constexpr unsigned long kRegistryDwordType = 4;

// AppsUseLightTheme under HKCU\...\Themes\Personalize: only a REG_DWORD equal to 1 gives "light";
// a missing value, a value of another type (a REG_SZ "1" included) or any other number gives
// "dark".
std::string theme_from_registry_value(bool found, unsigned long type, unsigned long dword_value);
