#include "core/app/shortcut_table.h"

#include <algorithm>
#include <array>
#include <bitset>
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

// A group counts as Latin when its keys carry at least half the alphabet at the base level: a
// Cyrillic or Greek group carries none, a Latin one nearly all (Turkish F lacks three).
constexpr std::size_t latin_group_letters = 13;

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

int virtual_key_for_keysym(std::uint32_t keysym) {
    if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
    if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym);
    return 0;
}

LetterKeys::LetterKeys(int groups, std::uint32_t min, std::uint32_t max,
                       const BaseKeysym& base_keysym)
    : min_keycode(min) {
    const std::size_t keys = max >= min ? max - min + 1 : 0;
    std::vector<std::vector<std::uint8_t>> latin_letters;
    std::vector<bool> latin;
    for (int group = 0; group < std::max(groups, 1); ++group) {
        std::vector<std::uint8_t> letters(keys, 0);
        std::bitset<26> seen;
        for (std::size_t i = 0; i < keys; ++i) {
            const int code =
                groups > 0 ? virtual_key_for_keysym(base_keysym(min + std::uint32_t(i), group)) : 0;
            letters[i] = static_cast<std::uint8_t>(code);
            if (code) seen.set(static_cast<std::size_t>(code - 'A'));
        }
        latin.push_back(seen.count() >= latin_group_letters);
        latin_letters.push_back(std::move(letters));
    }
    const auto first_latin = std::find(latin.begin(), latin.end(), true);
    std::vector<std::uint8_t> fallback(keys, 0);
    if (first_latin != latin.end()) {
        fallback = latin_letters[static_cast<std::size_t>(first_latin - latin.begin())];
    } else {
        for (std::size_t i = 0; i < keys; ++i)
            fallback[i] =
                static_cast<std::uint8_t>(virtual_key_for_keycode(min + std::uint32_t(i)));
    }
    for (std::size_t group = 0; group < latin.size(); ++group)
        codes.push_back(latin[group] ? std::move(latin_letters[group]) : fallback);
}

int LetterKeys::code_for(std::uint32_t keycode, int group) const {
    if (keycode < min_keycode || codes.empty()) return 0;
    const auto& keys = codes[static_cast<std::size_t>(std::clamp(group, 0, groups() - 1))];
    const std::size_t i = keycode - min_keycode;
    return i < keys.size() ? keys[i] : 0;
}

}  // namespace shortcut_table
