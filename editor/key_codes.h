// The Windows virtual-key code of a key press, whatever the platform: the one place that knows
// how each platform identifies the physical key.
#pragma once

class QKeyEvent;

// The code of the key pressed, or 0 when the platform says nothing about the key. On platforms
// without virtual-key codes a letter key answers the code of the letter it carries on a US
// keyboard, so the answer does not depend on the active layout.
int virtual_key_of(const QKeyEvent& event);
