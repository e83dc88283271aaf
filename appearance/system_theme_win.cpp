#include "appearance/system_theme.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

static_assert(REG_DWORD == kRegistryDwordType);

std::string read_system_theme() {
    // The key is opened afresh each time: a cached handle would keep answering for a key that
    // Settings has since deleted and recreated.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return theme_from_registry_value(false, REG_NONE, 0);
    }
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A value wider than the buffer (a REG_QWORD, a long string) fails with ERROR_MORE_DATA; a
    // narrower one succeeds with a smaller size and would leave stale bytes in value, hence the
    // size check.
    const LSTATUS status = RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type,
                                            reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    const bool found = status == ERROR_SUCCESS && size == sizeof(value);
    return theme_from_registry_value(found, type, value);
}
