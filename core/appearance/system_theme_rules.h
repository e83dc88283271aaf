// How the platforms' raw answers about the desktop's light/dark preference read as a theme name,
// kept apart from the readers so the rules are checked without the registry or D-Bus.
#pragma once

#include <optional>
#include <span>
#include <string>

// The XDG portal's org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 has
// no preference. Only 2 gives "light"; an absent or unknown value gives "dark".
std::string theme_from_color_scheme(std::optional<unsigned> value);

// Registry value types as numbered in winnt.h, so the Windows rule can be checked without
// windows.h.
inline constexpr unsigned long registry_dword_type = 4;
inline constexpr unsigned long registry_qword_type = 11;

// AppsUseLightTheme under HKCU\...\Themes\Personalize, given as the value's type and raw bytes:
// a number equal to 1 gives "light" (a REG_DWORD or a REG_QWORD, little-endian, of exactly its
// width). A missing value, any other number, or data of another type (a REG_SZ "1" or a
// REG_BINARY 01000000 included) gives "dark".
std::string theme_from_registry_value(bool found, unsigned long type,
                                      std::span<const unsigned char> data);
