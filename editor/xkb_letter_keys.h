// The letter keys of an XKB keymap, for the platforms whose key events carry XKB keycodes.
#pragma once

#include "core/app/shortcut_table.h"

struct xkb_keymap;

// The virtual-key codes the letter keys of `keymap` answer under each of its layout groups.
shortcut_table::LetterKeys letter_keys_of(xkb_keymap* keymap);
