// The key table of the Control shortcuts and the US letter positions, without a window.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/app/shortcut_table.h"

namespace {

using shortcut_table::Command;
using shortcut_table::command_for;
using shortcut_table::virtual_key_for_keycode;

// One key with the command it runs without and with Shift. The codes equal the upper-case ASCII
// letters, so 83 is S, the one row here whose two commands differ.
struct CommandCase {
    int code;
    Command plain;
    Command shifted;
};

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, CodeAndShiftGiveTheCommand) {
    EXPECT_EQ(command_for(GetParam().code, false), GetParam().plain);
    EXPECT_EQ(command_for(GetParam().code, true), GetParam().shifted);
}

// The test names are built from the codes, so each code may appear in one row only; a repeat would
// give two tests the same name.
INSTANTIATE_TEST_SUITE_P(
    Letters, CommandTable,
    ::testing::Values(CommandCase{78, Command::new_file, Command::new_file},
                      CommandCase{79, Command::open_file, Command::open_file},
                      CommandCase{83, Command::save_file, Command::save_file_as},
                      CommandCase{70, Command::find_replace, Command::find_replace},
                      CommandCase{65, Command::select_all, Command::select_all},
                      CommandCase{67, Command::copy, Command::copy},
                      CommandCase{86, Command::paste, Command::paste},
                      CommandCase{88, Command::cut, Command::cut},
                      // Shift is read for S alone: Control+Shift+Z undoes, it does not redo.
                      CommandCase{90, Command::undo, Command::undo},
                      CommandCase{89, Command::redo, Command::redo}),
    [](const auto& info) { return "vk" + std::to_string(info.param.code); });

// A plain TEST can share the word CommandTable with the parameterised suite, because that one is
// registered as Letters/CommandTable.
TEST(CommandTable, EveryOtherCodeRunsNothing) {
    // Repeats the codes of the list above. A new shortcut has to be added in both places, or the
    // loop reports it as an unexpected command.
    const std::map<int, bool> in_table = {{78, true}, {79, true}, {83, true}, {70, true},
                                          {65, true}, {67, true}, {86, true}, {88, true},
                                          {90, true}, {89, true}};
    // Starts below zero and runs past one byte, so a lookup that indexed an array or cut the code
    // to 8 bits would be caught.
    for (int code = -1; code <= 0x1FF; ++code) {
        if (in_table.count(code)) continue;
        EXPECT_EQ(command_for(code, false), Command::none) << code;
        EXPECT_EQ(command_for(code, true), Command::none) << code;
    }
    // Lower-case letters are characters, not key codes.
    EXPECT_EQ(command_for('s', false), Command::none);
}

struct KeycodeCase {
    // For example, Q is evdev 16 and so keycode 24.
    unsigned keycode;  // X11 keycode: evdev + 8
    // The upper-case letter, or 0 for a key that is not a letter.
    int code;
};

class KeycodeTable : public ::testing::TestWithParam<KeycodeCase> {};

TEST_P(KeycodeTable, PhysicalKeyGivesTheUsLetter) {
    EXPECT_EQ(virtual_key_for_keycode(GetParam().keycode), GetParam().code);
}

// Every letter key of a US keyboard, row by row, and the keys beside and between the rows.
INSTANTIATE_TEST_SUITE_P(
    UsPositions, KeycodeTable,
    ::testing::Values(
        KeycodeCase{24, 'Q'}, KeycodeCase{25, 'W'}, KeycodeCase{26, 'E'}, KeycodeCase{27, 'R'},
        KeycodeCase{28, 'T'}, KeycodeCase{29, 'Y'}, KeycodeCase{30, 'U'}, KeycodeCase{31, 'I'},
        KeycodeCase{32, 'O'}, KeycodeCase{33, 'P'}, KeycodeCase{38, 'A'}, KeycodeCase{39, 'S'},
        KeycodeCase{40, 'D'}, KeycodeCase{41, 'F'}, KeycodeCase{42, 'G'}, KeycodeCase{43, 'H'},
        KeycodeCase{44, 'J'}, KeycodeCase{45, 'K'}, KeycodeCase{46, 'L'}, KeycodeCase{52, 'Z'},
        KeycodeCase{53, 'X'}, KeycodeCase{54, 'C'}, KeycodeCase{55, 'V'}, KeycodeCase{56, 'B'},
        KeycodeCase{57, 'N'}, KeycodeCase{58, 'M'},
        // Tab, "[" and "]" around the top row; Caps Lock, ";" and "'" around the middle; Shift,
        // "," and the right Shift around the bottom; digits, space and Return.
        KeycodeCase{23, 0}, KeycodeCase{34, 0}, KeycodeCase{35, 0}, KeycodeCase{66, 0},
        KeycodeCase{47, 0}, KeycodeCase{48, 0}, KeycodeCase{50, 0}, KeycodeCase{59, 0},
        KeycodeCase{62, 0}, KeycodeCase{10, 0}, KeycodeCase{19, 0}, KeycodeCase{65, 0},
        KeycodeCase{36, 0}, KeycodeCase{0, 0}, KeycodeCase{7, 0}, KeycodeCase{8, 0},
        KeycodeCase{0xFFFFFFFFu, 0}),
    [](const auto& info) { return "keycode" + std::to_string(info.param.keycode); });

// Complements the listed positions by sweeping all keycodes of one byte, so a stray extra mapping
// is found even where no row names it.
TEST(KeycodeTable, TheLetterKeysAreExactlyTheTwentySix) {
    // Counts, for each letter, how many keycodes lead to it.
    std::map<int, int> seen;
    for (unsigned keycode = 0; keycode < 256; ++keycode)
        if (const int code = virtual_key_for_keycode(keycode)) ++seen[code];
    // 26 different codes, each between A and Z, leave no letter out; the count of 1 below then
    // rules out two keys giving the same letter.
    ASSERT_EQ(seen.size(), 26u);
    for (const auto& [code, times] : seen) {
        EXPECT_GE(code, 'A');
        EXPECT_LE(code, 'Z');
        EXPECT_EQ(times, 1) << char(code);
    }
}

// The clipboard keys: exactly Shift or exactly Control with Delete or Insert, nothing else.
TEST(EditingKeyTable, ShiftOrControlWithDeleteOrInsert) {
    struct Case {
        const char* name;
        int code;
        // The third flag stands for a further modifier, such as Alt in the alt_ rows; when set, it
        // cancels a combination that would otherwise match.
        bool shift, control, other;
        Command command;
    };
    constexpr int del = 0x2E, ins = 0x2D;
    // Each working pair has neighbours that differ by one modifier: Shift+Delete cuts, while
    // Delete alone, with Control, or with both does nothing. The last row uses X, which cuts in
    // the Control letter table but must not be picked up here.
    const Case cases[] = {
        {"shift_delete", del, true, false, false, Command::cut},
        {"ctrl_insert", ins, false, true, false, Command::copy},
        {"shift_insert", ins, true, false, false, Command::paste},
        {"delete", del, false, false, false, Command::none},
        {"insert", ins, false, false, false, Command::none},
        {"ctrl_delete", del, false, true, false, Command::none},
        {"ctrl_shift_delete", del, true, true, false, Command::none},
        {"ctrl_shift_insert", ins, true, true, false, Command::none},
        {"alt_shift_delete", del, true, false, true, Command::none},
        {"alt_ctrl_insert", ins, false, true, true, Command::none},
        {"shift_letter", 'X', true, false, false, Command::none},
    };
    // The three flags are adjacent bools, so swapped arguments would still compile; ctrl_insert
    // and shift_insert expect different commands and would expose a swap of the first two.
    for (const Case& c : cases)
        EXPECT_EQ(shortcut_table::command_for_editing_key(c.code, c.shift, c.control, c.other),
                  c.command)
            << c.name;
}

}  // namespace
