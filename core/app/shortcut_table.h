// Which command a Control key press runs, by the key's Windows virtual-key code; and, for
// platforms that report no such code, the codes of the letter keys by their physical place.
// Pure: no Qt, no widgets.
#pragma once

#include <cstdint>

namespace shortcut_table {

enum class Command {
    none,
    new_file,
    open_file,
    save_file,
    save_file_as,
    find_replace,
    select_all,
    copy,
    paste,
    cut,
    undo,
    redo,
};

// The command of Control with the key `virtual_key`; `shift` is read for S alone (Save As).
// Alt and every other modifier play no part, so the caller passes none of them.
Command command_for(int virtual_key, bool shift);

// The clipboard keys of every Windows text field, which need no Control letter: Shift+Delete
// cuts, Control+Insert copies, Shift+Insert pastes. `key` is the key's virtual-key code (0x2E
// Delete, 0x2D Insert); any other modifier, or both, makes no command.
Command command_for_editing_key(int virtual_key, bool shift, bool control, bool other_modifiers);

// The Windows virtual-key code of the letter printed on the key at `keycode` on a US keyboard,
// or 0 for any other key. `keycode` is the X11/XKB keycode, the Linux evdev code plus 8, which is
// what Qt reports as the native scan code on X11 and on Wayland. The code follows the key's place,
// not the layout in force, so the key that carries S on a US keyboard answers 'S' also while a
// Cyrillic layout gives it another letter.
int virtual_key_for_keycode(std::uint32_t keycode);

}  // namespace shortcut_table
