#include "appearance/system_theme.h"

std::string theme_from_color_scheme(std::optional<unsigned> value) {
    return value == 2u ? "light" : "dark";
}

std::string theme_from_registry_value(bool found, unsigned long type, unsigned long dword_value) {
    // Windows itself only honours a DWORD here; a string "1" left by a hand-edited .reg file keeps
    // the dark default rather than being parsed.
    return found && type == kRegistryDwordType && dword_value == 1 ? "light" : "dark";
}
