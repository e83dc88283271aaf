#include <QKeyEvent>

#include "core/app/shortcut_table.h"
#include "editor/key_codes.h"

int virtual_key_of(const QKeyEvent& event) {
    // X11 and Wayland report the physical key as its XKB keycode (evdev code + 8).
    if (const quint32 keycode = event.nativeScanCode())
        return shortcut_table::virtual_key_for_keycode(keycode);
    // An event that carries no physical key (made by a program, or on a platform plugin without
    // keycodes) is read by its Latin letter, the only layout-free thing it says.
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // the same values as the codes
    return 0;
}
