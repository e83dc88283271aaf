// The editing area's own keys: a plain text field's editing keys work, the component's other
// commands are gone. The area stands alone here, outside the main window and its key handler.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <string>

#include "editor/scintilla.h"

namespace {

struct KeyMapCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString key_text;    // what the platform gives as the press's text
    std::string before;  // "|" is the caret, "[" the anchor when text is selected
    std::string after;
};

void PrintTo(const KeyMapCase& c, std::ostream* os) {
    *os << c.name;
}

// "ab[cd|" → text "abcd", anchor 2, caret 4.
struct Marked {
    std::string text;
    Pos anchor = 0;
    Pos caret = 0;
};

Marked unmark(const std::string& s) {
    Marked m;
    Pos anchor = -1;
    for (char c : s) {
        if (c == '|')
            m.caret = Pos(m.text.size());
        else if (c == '[')
            anchor = Pos(m.text.size());
        else
            m.text += c;
    }
    m.anchor = anchor < 0 ? m.caret : anchor;
    return m;
}

std::string mark(const std::string& text, Pos anchor, Pos caret) {
    std::string out;
    for (Pos i = 0; i <= Pos(text.size()); ++i) {
        if (i == anchor && anchor != caret) out += '[';
        if (i == caret) out += '|';
        if (i < Pos(text.size())) out += text[std::size_t(i)];
    }
    return out;
}

class KeyMap : public ::testing::TestWithParam<KeyMapCase> {};

TEST_P(KeyMap, KeyActsAsInAPlainTextField) {
    QWidget host;
    host.resize(400, 120);
    TextArea area(&host);
    area.widget()->resize(400, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    area.widget()->setFocus();
    const Marked start = unmark(GetParam().before);
    area.add_text(start.text);
    area.set_selection(start.anchor, start.caret);
    QApplication::clipboard()->setText("clip");
    const auto first_line = area.first_visible_line();

    QKeyEvent press(QEvent::KeyPress, GetParam().key, GetParam().modifiers, GetParam().key_text);
    QApplication::sendEvent(area.widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, GetParam().key, GetParam().modifiers,
                      GetParam().key_text);
    QApplication::sendEvent(area.widget(), &release);
    QApplication::processEvents();

    EXPECT_EQ(mark(area.text(), area.anchor(), area.caret()), GetParam().after);
    // None of the component's own modes or states may have been switched on.
    EXPECT_FALSE(area.overtype());
    EXPECT_EQ(area.zoom(), 0);
    EXPECT_TRUE(area.selects_a_stream());
    EXPECT_EQ(area.selection_count(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "clip");
    if (GetParam().key != Qt::Key_PageDown && GetParam().key != Qt::Key_PageUp) {
        EXPECT_EQ(area.first_visible_line(), first_line);
    }
}

constexpr auto none = Qt::NoModifier;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto alt = Qt::AltModifier;

INSTANTIATE_TEST_SUITE_P(
    Kept, KeyMap,
    ::testing::Values(
        KeyMapCase{"left", Qt::Key_Left, none, "", "ab|c", "a|bc"},
        KeyMapCase{"right", Qt::Key_Right, none, "", "ab|c", "abc|"},
        KeyMapCase{"shift_left", Qt::Key_Left, shift, "", "ab|c", "a|b[c"},
        KeyMapCase{"shift_right_extends", Qt::Key_Right, shift, "", "[a|bc", "[ab|c"},
        KeyMapCase{"ctrl_left", Qt::Key_Left, ctrl, "", "ab cd|", "ab |cd"},
        KeyMapCase{"ctrl_right", Qt::Key_Right, ctrl, "", "|ab cd", "ab |cd"},
        KeyMapCase{"ctrl_shift_left", Qt::Key_Left, ctrl | shift, "", "ab cd|", "ab |cd["},
        KeyMapCase{"ctrl_shift_right", Qt::Key_Right, ctrl | shift, "", "|ab cd", "[ab |cd"},
        KeyMapCase{"up", Qt::Key_Up, none, "", "ab\ncd|", "ab|\ncd"},
        KeyMapCase{"down", Qt::Key_Down, none, "", "a|b\ncd", "ab\nc|d"},
        KeyMapCase{"shift_up", Qt::Key_Up, shift, "", "ab\ncd|", "ab|\ncd["},
        KeyMapCase{"shift_down", Qt::Key_Down, shift, "", "a|b\ncd", "a[b\nc|d"},
        KeyMapCase{"home", Qt::Key_Home, none, "", "x\n  ab|", "x\n|  ab"},
        KeyMapCase{"end", Qt::Key_End, none, "", "|ab\ncd", "ab|\ncd"},
        KeyMapCase{"shift_home", Qt::Key_Home, shift, "", "x\nab|", "x\n|ab["},
        KeyMapCase{"shift_end", Qt::Key_End, shift, "", "|ab\ncd", "[ab|\ncd"},
        KeyMapCase{"ctrl_home", Qt::Key_Home, ctrl, "", "ab\ncd|", "|ab\ncd"},
        KeyMapCase{"ctrl_end", Qt::Key_End, ctrl, "", "|ab\ncd", "ab\ncd|"},
        KeyMapCase{"ctrl_shift_home", Qt::Key_Home, ctrl | shift, "", "ab\ncd|", "|ab\ncd["},
        KeyMapCase{"ctrl_shift_end", Qt::Key_End, ctrl | shift, "", "|ab\ncd", "[ab\ncd|"},
        KeyMapCase{"page_down", Qt::Key_PageDown, none, "", "|a\nb", "a\nb|"},
        KeyMapCase{"page_up", Qt::Key_PageUp, none, "", "a\nb|", "|a\nb"},
        KeyMapCase{"shift_page_down", Qt::Key_PageDown, shift, "", "|a\nb", "[a\nb|"},
        KeyMapCase{"shift_page_up", Qt::Key_PageUp, shift, "", "a\nb|", "|a\nb["},
        KeyMapCase{"backspace", Qt::Key_Backspace, none, "\b", "ab|c", "a|c"},
        KeyMapCase{"shift_backspace", Qt::Key_Backspace, shift, "\b", "ab|c", "a|c"},
        KeyMapCase{"backspace_selection", Qt::Key_Backspace, none, "\b", "a[bc|d", "a|d"},
        KeyMapCase{"ctrl_backspace", Qt::Key_Backspace, ctrl, "", "ab cd|", "ab |"},
        KeyMapCase{"delete", Qt::Key_Delete, none, "\x7f", "a|bc", "a|c"},
        KeyMapCase{"ctrl_delete", Qt::Key_Delete, ctrl, "", "|ab cd", "|cd"},
        KeyMapCase{"enter", Qt::Key_Return, none, "\r", "a|b", "a\n|b"},
        KeyMapCase{"shift_enter", Qt::Key_Return, shift, "\r", "a|b", "a\n|b"},
        KeyMapCase{"keypad_enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "a|b", "a\n|b"},
        KeyMapCase{"tab", Qt::Key_Tab, none, "\t", "a|b", "a\t|b"},
        KeyMapCase{"tab_over_selection", Qt::Key_Tab, none, "\t", "a[b|c", "a\t|c"},
        // A selection over several lines gives way to the tab too; it is not indented.
        KeyMapCase{"tab_over_lines", Qt::Key_Tab, none, "\t", "a[b\nc|d", "a\t|d"},
        KeyMapCase{"typed", Qt::Key_Q, none, "q", "a|b", "aq|b"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sample of the component's own bindings: each now leaves text, caret and modes as they were.
INSTANTIATE_TEST_SUITE_P(
    Removed, KeyMap,
    ::testing::Values(
        KeyMapCase{"ctrl_u_lower_case", Qt::Key_U, ctrl, "\x15", "[AB|", "[AB|"},
        KeyMapCase{"ctrl_shift_u_upper_case", Qt::Key_U, ctrl | shift, "\x15", "[ab|", "[ab|"},
        KeyMapCase{"ctrl_d_duplicate", Qt::Key_D, ctrl, "\x04", "ab|", "ab|"},
        KeyMapCase{"ctrl_l_cut_line", Qt::Key_L, ctrl, "\x0c", "ab\ncd|", "ab\ncd|"},
        KeyMapCase{"ctrl_shift_l_delete_line", Qt::Key_L, ctrl | shift, "\x0c", "ab\ncd|",
                   "ab\ncd|"},
        KeyMapCase{"ctrl_t_transpose", Qt::Key_T, ctrl, "\x14", "ab\ncd|", "ab\ncd|"},
        // The component's zoom keys are gone; alone it types their characters (in the main
        // window the size keys take "+" and "-" first).
        KeyMapCase{"ctrl_keypad_plus_zoom", Qt::Key_Plus, ctrl | Qt::KeypadModifier, "+", "a|",
                   "a+|"},
        KeyMapCase{"ctrl_keypad_minus_zoom", Qt::Key_Minus, ctrl | Qt::KeypadModifier, "-", "a|",
                   "a-|"},
        KeyMapCase{"ctrl_keypad_divide_zoom", Qt::Key_Slash, ctrl | Qt::KeypadModifier, "/", "a|",
                   "a/|"},
        KeyMapCase{"alt_shift_down_rectangle", Qt::Key_Down, alt | shift, "", "a|b\ncd", "a|b\ncd"},
        KeyMapCase{"alt_shift_right_rectangle", Qt::Key_Right, alt | shift, "", "a|b", "a|b"},
        KeyMapCase{"insert_overtype", Qt::Key_Insert, none, "", "a|b", "a|b"},
        KeyMapCase{"shift_delete_cut", Qt::Key_Delete, shift, "", "[ab|", "[ab|"},
        KeyMapCase{"shift_insert_paste", Qt::Key_Insert, shift, "", "a|", "a|"},
        KeyMapCase{"ctrl_insert_copy", Qt::Key_Insert, ctrl, "", "[ab|", "[ab|"},
        KeyMapCase{"alt_backspace_undo", Qt::Key_Backspace, alt, "", "a|", "a|"},
        KeyMapCase{"ctrl_shift_backspace_line_left", Qt::Key_Backspace, ctrl | shift, "", "ab|",
                   "ab|"},
        KeyMapCase{"ctrl_shift_delete_line_right", Qt::Key_Delete, ctrl | shift, "", "|ab", "|ab"},
        KeyMapCase{"ctrl_up_scroll", Qt::Key_Up, ctrl, "", "a\nb|", "a\nb|"},
        KeyMapCase{"ctrl_down_scroll", Qt::Key_Down, ctrl, "", "|a\nb", "|a\nb"},
        KeyMapCase{"ctrl_bracket_paragraph", Qt::Key_BracketRight, ctrl, "\x1d", "|ab\n\ncd",
                   "|ab\n\ncd"},
        KeyMapCase{"ctrl_slash_word_part", Qt::Key_Slash, ctrl, "", "|abCd", "|abCd"},
        KeyMapCase{"alt_home_display", Qt::Key_Home, alt, "", "ab|", "ab|"},
        KeyMapCase{"alt_end_display", Qt::Key_End, alt, "", "|ab", "|ab"},
        KeyMapCase{"escape", Qt::Key_Escape, none, "\x1b", "[ab|", "[ab|"},
        KeyMapCase{"ctrl_page_down", Qt::Key_PageDown, ctrl, "", "|a\nb", "|a\nb"},
        KeyMapCase{"shift_tab_dedent", Qt::Key_Backtab, shift, "", "\t|a", "\t|a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
