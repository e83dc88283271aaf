#include <QKeyEvent>

#include "editor/key_codes.h"

int virtual_key_of(const QKeyEvent& event) {
    if (const quint32 code = event.nativeVirtualKey()) return static_cast<int>(code);
    // An event made by a program carries no native code: read it by its Latin letter.
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // the same values as the codes
    return 0;
}
