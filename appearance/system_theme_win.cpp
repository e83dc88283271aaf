#include "appearance/system_theme.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

static_assert(REG_DWORD == registry_dword_type);
static_assert(REG_QWORD == registry_qword_type);

std::string read_system_theme() {
    // The key is opened afresh each time: a cached handle would keep answering for a key that
    // Settings has since deleted and recreated.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return theme_from_registry_value(false, REG_NONE, {});
    }
    DWORD type = REG_NONE;
    // Room for the widest number, a REG_QWORD; anything longer (a long string) fails with
    // ERROR_MORE_DATA and reads as dark.
    BYTE data[8] = {};
    DWORD size = sizeof(data);
    const LSTATUS status = RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type, data, &size);
    RegCloseKey(key);
    const bool found = status == ERROR_SUCCESS && size <= sizeof(data);
    return theme_from_registry_value(found, type,
                                     std::span<const unsigned char>(data, found ? size : 0));
}
