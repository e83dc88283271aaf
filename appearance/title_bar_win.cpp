#include <dwmapi.h>
#include <windows.h>

#include <QWidget>

#include "appearance/title_bar.h"

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers (MinGW's among them) do not name.
constexpr DWORD use_immersive_dark_mode = 20;

}  // namespace

void set_dark_title_bar(QWidget& window, bool dark) {
    // winId() makes the native window if it is not there yet, so that the first palette, applied
    // before the window is shown, already gives it the right title bar.
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    const BOOL value = dark ? TRUE : FALSE;
    // Windows before 20H1 refuses the attribute; the title bar then stays the system's.
    DwmSetWindowAttribute(hwnd, use_immersive_dark_mode, &value, sizeof value);
}
