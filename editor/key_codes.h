// The Windows virtual-key code of a key press, whatever the platform: the one place that knows
// how each platform identifies the physical key.
#pragma once

class QKeyEvent;

// The code of the key pressed, or 0 when the platform says nothing about the key. Windows gives
// a letter key the Latin letter of the active layout (the key marked Z on a German keyboard
// answers Z), and under a Cyrillic layout the letter of its US place. Under X11 a letter key
// answers the same from the server's keymap (shortcut_table::LetterKeys); where no keymap can
// be read (Wayland, offscreen) it answers the letter of its US place.
int virtual_key_of(const QKeyEvent& event);
