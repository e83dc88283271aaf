// The letter keys' codes under real XKB keymaps, compiled from the layout names as setxkbmap
// names them (xkeyboard-config's data): each letter key's code per layout and group in force.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>
#include <bitset>
#include <memory>
#include <string>

#include "editor/xkb_letter_keys.h"

namespace {

// X11 keycodes (evdev + 8) by the letter a US keyboard prints on them; the others by their US
// character.
enum Key : unsigned {
    us_q = 24,
    us_w = 25,
    us_y = 29,
    us_a = 38,
    us_s = 39,
    us_semicolon = 47,
    us_z = 52,
    us_x = 53,
    us_c = 54,
    us_v = 55,
    us_n = 57,
    us_m = 58,
    us_1 = 10,
};

struct LayoutCase {
    const char* layouts;  // as given to setxkbmap -layout
    int group;            // the group in force
    unsigned keycode;
    char code;  // the virtual-key code expected, 0 for none
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.layouts << " group " << c.group << " keycode " << c.keycode;
}

struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};

std::unique_ptr<xkb_keymap, KeymapFree> keymap_of(const char* layouts) {
    static std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
    return std::unique_ptr<xkb_keymap, KeymapFree>(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, KeyGivesItsLetterUnderTheGroup) {
    const LayoutCase& c = GetParam();
    const auto keymap = keymap_of(c.layouts);
    ASSERT_TRUE(keymap) << "xkeyboard-config (xkb-data) has no layout " << c.layouts;
    EXPECT_EQ(letter_keys_of(keymap.get()).code_for(c.keycode, c.group), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTable,
    ::testing::Values(
        LayoutCase{"us", 0, us_z, 'Z'}, LayoutCase{"us", 0, us_y, 'Y'},
        LayoutCase{"us", 0, us_a, 'A'}, LayoutCase{"us", 0, us_q, 'Q'},
        LayoutCase{"us", 0, us_semicolon, 0}, LayoutCase{"us", 0, us_1, 0},
        // QWERTZ: Z and Y change places; "ö" is no letter key.
        LayoutCase{"de", 0, us_y, 'Z'}, LayoutCase{"de", 0, us_z, 'Y'},
        LayoutCase{"de", 0, us_s, 'S'}, LayoutCase{"de", 0, us_semicolon, 0},
        // AZERTY: A and Q, Z and W change places, M sits where the US ";" is and "," where M is.
        LayoutCase{"fr", 0, us_q, 'A'}, LayoutCase{"fr", 0, us_a, 'Q'},
        LayoutCase{"fr", 0, us_w, 'Z'}, LayoutCase{"fr", 0, us_z, 'W'},
        LayoutCase{"fr", 0, us_semicolon, 'M'}, LayoutCase{"fr", 0, us_m, 0},
        LayoutCase{"fr", 0, us_x, 'X'}, LayoutCase{"fr", 0, us_c, 'C'},
        LayoutCase{"fr", 0, us_v, 'V'}, LayoutCase{"fr", 0, us_n, 'N'},
        // No Latin group at all: the US places; "ж" on the ";" key is no letter.
        LayoutCase{"ru", 0, us_s, 'S'}, LayoutCase{"ru", 0, us_z, 'Z'},
        LayoutCase{"ru", 0, us_y, 'Y'}, LayoutCase{"ru", 0, us_semicolon, 0},
        // Russian beside a Latin layout, either first, either in force: the Latin one's letters.
        LayoutCase{"us,ru", 0, us_s, 'S'}, LayoutCase{"us,ru", 1, us_s, 'S'},
        LayoutCase{"us,ru", 1, us_z, 'Z'}, LayoutCase{"us,ru", 1, us_semicolon, 0},
        LayoutCase{"ru,us", 0, us_s, 'S'}, LayoutCase{"ru,us", 1, us_s, 'S'},
        LayoutCase{"ru,us", 0, us_z, 'Z'}, LayoutCase{"ru,us", 0, us_y, 'Y'},
        LayoutCase{"ru,us", 0, us_semicolon, 0},
        // Russian beside German: the keys keep QWERTZ's letters under the Russian group too.
        LayoutCase{"de,ru", 0, us_y, 'Z'}, LayoutCase{"de,ru", 0, us_z, 'Y'},
        LayoutCase{"de,ru", 1, us_y, 'Z'}, LayoutCase{"de,ru", 1, us_z, 'Y'},
        LayoutCase{"de,ru", 1, us_v, 'V'},
        // Two Latin groups: each its own letters, so the group in force decides.
        LayoutCase{"fr,us", 0, us_q, 'A'}, LayoutCase{"fr,us", 1, us_q, 'Q'},
        LayoutCase{"fr,us", 0, us_a, 'Q'}, LayoutCase{"fr,us", 1, us_a, 'A'},
        LayoutCase{"fr,us", 1, us_m, 'M'}, LayoutCase{"fr,us", 1, us_semicolon, 0},
        // A group past the last counts as the last.
        LayoutCase{"de", 3, us_y, 'Z'}));

// Under every layout and group each letter of the alphabet is on exactly one key, so no two
// keys run the same command.
TEST(LayoutTable, EveryLetterIsOnOneKeyUnderEveryGroup) {
    for (const char* layouts : {"us", "de", "fr", "ru", "us,ru", "ru,us", "de,ru", "fr,us"}) {
        const auto keymap = keymap_of(layouts);
        ASSERT_TRUE(keymap) << layouts;
        const shortcut_table::LetterKeys keys = letter_keys_of(keymap.get());
        for (int group = 0; group < keys.groups(); ++group) {
            int counts[26] = {};
            for (unsigned keycode = 8; keycode < 256; ++keycode)
                if (const int code = keys.code_for(keycode, group)) ++counts[code - 'A'];
            for (int letter = 0; letter < 26; ++letter)
                EXPECT_EQ(counts[letter], 1)
                    << layouts << " group " << group << " letter " << char('A' + letter);
        }
    }
}

}  // namespace
