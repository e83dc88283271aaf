#include "core/app/shortcut_table.h"

#include <array>
#include <utility>

namespace shortcut_table {

namespace {

struct Row {
    int virtual_key;
    Command plain;
    Command with_shift;
};

// In the order the keys are looked at; the first row that matches wins.
constexpr std::array rows{
    Row{0x4E, Command::new_file, Command::new_file},
    Row{0x4F, Command::open_file, Command::open_file},
    Row{0x53, Command::save_file, Command::save_file_as},
    Row{0x46, Command::find_replace, Command::find_replace},
    Row{0x41, Command::select_all, Command::select_all},
    Row{0x43, Command::copy, Command::copy},
    Row{0x56, Command::paste, Command::paste},
    Row{0x58, Command::cut, Command::cut},
    Row{0x5A, Command::undo, Command::undo},
    Row{0x59, Command::redo, Command::redo},
};

// The letter rows of a US keyboard, by evdev code: Q..P from 16, A..L from 30, Z..M from 44.
constexpr std::array<std::pair<std::uint32_t, const char*>, 3> letter_rows{{
    {16, "QWERTYUIOP"},
    {30, "ASDFGHJKL"},
    {44, "ZXCVBNM"},
}};

constexpr std::uint32_t evdev_offset = 8;

}  // namespace

Command command_for(int virtual_key, bool shift) {
    for (const Row& row : rows)
        if (row.virtual_key == virtual_key) return shift ? row.with_shift : row.plain;
    return Command::none;
}

Command command_for_editing_key(int virtual_key, bool shift, bool control, bool other_modifiers) {
    constexpr int insert = 0x2D, del = 0x2E;
    if (other_modifiers || shift == control) return Command::none;
    if (virtual_key == del) return shift ? Command::cut : Command::none;
    if (virtual_key == insert) return shift ? Command::paste : Command::copy;
    return Command::none;
}

int virtual_key_for_keycode(std::uint32_t keycode) {
    if (keycode < evdev_offset) return 0;
    const std::uint32_t evdev = keycode - evdev_offset;
    for (const auto& [first, letters] : letter_rows) {
        std::uint32_t i = 0;
        for (const char* c = letters; *c; ++c, ++i)
            if (evdev == first + i) return *c;  // the virtual-key code is the capital letter
    }
    return 0;
}

}  // namespace shortcut_table
