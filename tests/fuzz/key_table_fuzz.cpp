// The shortcut table over every code: each Control key's command by virtual-key code (with and
// without Shift) and the virtual-key code of each physical key, against tables written out from
// the Windows virtual-key codes (the capital letter) and the Linux evdev codes of a US keyboard's
// letter rows. The first input sweeps all 32-bit keycodes below 2^17 and every int near the
// letters; each input then checks the codes it holds.
#include <map>

#include "core/app/shortcut_table.h"
#include "tests/fuzz/fuzz.h"

namespace {

using shortcut_table::Command;

Command expected_command(int vk, bool shift) {
    switch (vk) {
        case 'N':
            return Command::new_file;
        case 'O':
            return Command::open_file;
        case 'S':
            return shift ? Command::save_file_as : Command::save_file;
        case 'F':
            return Command::find_replace;
        case 'A':
            return Command::select_all;
        case 'C':
            return Command::copy;
        case 'V':
            return Command::paste;
        case 'X':
            return Command::cut;
        case 'Z':
            return Command::undo;
        case 'Y':
            return Command::redo;
        default:
            return Command::none;
    }
}

// X11 keycode = evdev + 8; evdev KEY_Q = 16 ... KEY_P = 25, KEY_A = 30 ... KEY_L = 38,
// KEY_Z = 44 ... KEY_M = 50.
const std::map<std::uint32_t, int>& letters_by_keycode() {
    static const std::map<std::uint32_t, int> table = {
        {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'},
        {31, 'I'}, {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'},
        {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'},
        {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'}};
    return table;
}

void check_code(int vk, std::uint32_t keycode) {
    for (const bool shift : {false, true}) {
        const Command got = shortcut_table::command_for(vk, shift);
        FUZZ_CHECK(got == expected_command(vk, shift), "code %d, shift %d: command %d", vk,
                   int(shift), int(got));
    }
    const auto& table = letters_by_keycode();
    const auto it = table.find(keycode);
    const int want = it == table.end() ? 0 : it->second;
    const int got = shortcut_table::virtual_key_for_keycode(keycode);
    FUZZ_CHECK(got == want, "keycode %u: %d against %d", keycode, got, want);
    // The two together: the key at a place runs what its US letter runs.
    if (want != 0)
        FUZZ_CHECK(shortcut_table::command_for(got, false) == expected_command(want, false),
                   "keycode %u", keycode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool swept = [] {
        for (std::uint32_t k = 0; k < (1u << 17); ++k) check_code(int(k) - 0x8000, k);
        for (const std::uint32_t k : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFF18u})
            check_code(int(k), k);
        return true;
    }();
    (void)swept;
    fuzz::Input in(data, size);
    while (in.left() >= 4) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | in.byte();
        check_code(static_cast<int>(v), v);
        check_code(static_cast<int>(v & 0xFF), v & 0x1FF);
    }
    return 0;
}
