// Which command a Control key press runs, by the key's Windows virtual-key code; and, for
// platforms that report no such code, the codes of the letter keys from the keyboard's layout
// groups or by their physical place. Pure: no Qt, no widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

// The virtual-key code of a Latin letter keysym (XKB/X11 keysyms of the ASCII letters are their
// ASCII codes, either case): the capital letter, or 0 for any other keysym.
int virtual_key_for_keysym(std::uint32_t keysym);

// The letter keys' virtual-key codes of one keyboard under each of its layout groups, as Windows
// gives them: a letter key answers the Latin letter the active group puts on it when that group
// is Latin; under a group without Latin letters (Cyrillic, Greek) the letter of the first
// configured group that is Latin, and with no Latin group at all the letter of its US place.
// So Control with the key marked Z undoes under German (QWERTZ) and Control with the key marked
// A selects all under French (AZERTY), as under US, while under Russian the keys keep the
// letters of the Latin layout configured beside it.
class LetterKeys {
  public:
    // `base_keysym(keycode, group)` is the keysym the key gives in `group` with no modifier held
    // (0 for none); keycodes are X11/XKB keycodes in [min_keycode, max_keycode].
    using BaseKeysym = std::function<std::uint32_t(std::uint32_t keycode, int group)>;
    LetterKeys(int groups, std::uint32_t min_keycode, std::uint32_t max_keycode,
               const BaseKeysym& base_keysym);

    // The code of the key at `keycode` while `group` is active (a group past the last counts
    // as the last), or 0 for a key that is no letter key there.
    int code_for(std::uint32_t keycode, int group) const;
    int groups() const { return static_cast<int>(codes.size()); }

  private:
    std::uint32_t min_keycode;
    std::vector<std::vector<std::uint8_t>> codes;  // [group][keycode - min_keycode]
};

}  // namespace shortcut_table
