// The editing area's own keys: a plain text field's editing keys work, the component's other
// commands are gone. The area stands alone here, outside the main window and its key handler.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "editor/scintilla.h"

namespace {

// One row of the key tables. The marked string in before is split into plain text and a selection,
// the key is pressed and released on the area, and the resulting text and selection are written
// back in the same marks to be compared with after. A row expecting no effect simply repeats
// before in after.
struct KeyMapCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString key_text;    // what the platform gives as the press's text
    std::string before;  // "|" is the caret, "[" the anchor when text is selected
    std::string after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyMapCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const KeyMapCase& c, std::ostream* os) {
    *os << c.name;
}

// "ab[cd|" → text "abcd", anchor 2, caret 4.
struct Marked {
    std::string text;
    // Both positions count from the start of text with the marks already taken out.
    Pos anchor = 0;
    Pos caret = 0;
};

// A mark's position is the length of the text gathered before it, so the marks themselves are not
// counted: "a|b[c" gives text "abc", caret 1, anchor 2. The two mark characters therefore cannot
// be part of a row's text. Without a "|" the caret stays at 0.
Marked unmark(const std::string& s) {
    Marked m;
    // -1 stands for no "[" seen; 0 would not do, since "[ab|" has its anchor there.
    Pos anchor = -1;
    for (char c : s) {
        if (c == '|')
            m.caret = Pos(m.text.size());
        else if (c == '[')
            anchor = Pos(m.text.size());
        else
            m.text += c;
    }
    // With no anchor mark the selection is empty, which means the anchor sits at the caret.
    m.anchor = anchor < 0 ? m.caret : anchor;
    return m;
}

// The inverse of unmark: text "abc", anchor 2, caret 1 gives "a|b[c". Comparing this one string
// checks text, anchor and caret together, and a failure shows them in the notation of the tables.
std::string mark(const std::string& text, Pos anchor, Pos caret) {
    std::string out;
    // Runs one step past the last character so that a mark at the end of the text is written too:
    // "ab" with the caret at 2 gives "ab|".
    for (Pos i = 0; i <= Pos(text.size()); ++i) {
        // An empty selection gets the "|" alone, as the rows write it; since the anchor is skipped
        // there, the two marks never fall on the same spot.
        if (i == anchor && anchor != caret) out += '[';
        if (i == caret) out += '|';
        if (i < Pos(text.size())) out += text[std::size_t(i)];
    }
    return out;
}

class KeyMap : public ::testing::TestWithParam<KeyMapCase> {};

TEST_P(KeyMap, KeyActsAsInAPlainTextField) {
    // Declared before the area so that it is destroyed after it.
    QWidget host;
    host.resize(400, 120);
    TextArea area(&host);
    area.widget()->resize(400, 120);
    host.show();
    // The key needs a shown window with the area focused; if the window never appears, the test
    // ends here instead of failing on the key's effect.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    area.widget()->setFocus();
    const Marked start = unmark(GetParam().before);
    area.add_text(start.text);
    // The anchor goes first, the caret second; swapped, the shifted rows would extend from the
    // wrong end.
    area.select_and_show(start.anchor, start.caret);
    // A known value that differs from the rows' text: a copy or cut would replace it, and a paste
    // would put "clip" into the text.
    QApplication::clipboard()->setText("clip");
    // Read after the selection is set, so that any scrolling done to show the caret is not blamed
    // on the key.
    const auto first_line = area.first_visible_line();

    // sendEvent returns once the event has been handled, so the press has taken effect before the
    // release is sent; processEvents then runs whatever the two left queued.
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
    // Paging may move the view, so both page keys are exempt whatever their modifiers. The
    // combinations with Control, which must not scroll, have their view checked in the test of
    // every combination below.
    if (GetParam().key != Qt::Key_PageDown && GetParam().key != Qt::Key_PageUp) {
        EXPECT_EQ(area.first_visible_line(), first_line);
    }
}

constexpr auto none = Qt::NoModifier;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto alt = Qt::AltModifier;

// In the shifted rows the anchor stays while the caret moves: "ab|c" becomes "a|b[c". Home goes to
// the start of the line, not to its first letter, and a page in so short a text ends at the
// document's edge.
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

namespace {

struct Combination {
    int key;
    Qt::KeyboardModifiers modifiers;
};

// QKeySequence takes a key and its modifiers as one number, the modifier bits lying above the key
// code, so Key_Z with Control reads "Ctrl+Z". It names the combination in failure messages.
std::string describe(const Combination& c) {
    return QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString();
}

// The text the platform gives such a press: Control makes a letter a control character.
QString text_of(const Combination& c) {
    switch (c.key) {
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        case Qt::Key_Delete:
            return QStringLiteral("\x7f");
        default:
            break;
    }
    // Key codes of letters are their capital ASCII codes, and the low five bits give the control
    // character: Z is 0x5a, which becomes 0x1a. A plain letter is not handled, because letters are
    // tried with Control only.
    if (c.key >= Qt::Key_A && c.key <= Qt::Key_Z) return QString(QChar(c.key & 0x1f));
    // The brackets and the backslash lie just past Z, outside the range above, but follow the same
    // rule: 0x5b becomes 0x1b.
    if (c.key == Qt::Key_BracketLeft) return QStringLiteral("\x1b");
    if (c.key == Qt::Key_BracketRight) return QStringLiteral("\x1d");
    if (c.key == Qt::Key_Backslash) return QStringLiteral("\x1c");
    // The arrows, Insert, F1 and the slash with Control, among others, come with no text.
    return {};
}

// What a plain text field does with these keys, by the component's modifiers: the rows of the
// Kept table above.
bool kept(int key, Qt::KeyboardModifiers m) {
    const bool s = m & Qt::ShiftModifier, c = m & Qt::ControlModifier;
    const bool other = m & (Qt::AltModifier | Qt::MetaModifier);
    // Alt or Meta rules out every key, whatever else is held.
    if (other) return false;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift is fine with these, extending the selection or breaking the line as Enter
            // does; Control is not.
            return !c;
        case Qt::Key_Backspace:
            // Shift or Control alone still deletes; only the two together are refused.
            return !(s && c);
        case Qt::Key_Delete:
            // Delete with Control removes a word and is kept; with Shift it would be the old cut
            // key.
            return !s;
        case Qt::Key_Tab:
            return !s && !c;
        default:
            return false;
    }
}

// Every key the component binds by default, with every combination of Shift, Control, Alt and
// Meta that is not a plain text field's own: each leaves the text, the caret, the selection and
// the view exactly where they were. Letter keys are tried with Control only (without it they
// type their letter).
TEST(KeyMapEveryCombination, KeysAPlainTextFieldLacksDoNothing) {
    QWidget host;
    host.resize(400, 200);
    TextArea area(&host);
    area.widget()->resize(400, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    area.widget()->setFocus();
    std::string text;
    // Each round adds a line of 200 characters and an empty one, so the lines with even numbers,
    // counted from 0, hold text. The words mix capitals and small letters so that a change of case
    // either way shows.
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 20; ++j) text += "Word abCd ";
        text += "\n\n";
    }
    area.add_text(text);
    QApplication::clipboard()->setText("clip");

    const int navigation[] = {Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                              Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                              Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Escape, Qt::Key_Backspace,
                              Qt::Key_Tab,    Qt::Key_Return, Qt::Key_Enter,  Qt::Key_F1};
    const int letters[] = {Qt::Key_Z,         Qt::Key_Y,           Qt::Key_X,
                           Qt::Key_C,         Qt::Key_V,           Qt::Key_A,
                           Qt::Key_L,         Qt::Key_T,           Qt::Key_D,
                           Qt::Key_U,         Qt::Key_BracketLeft, Qt::Key_BracketRight,
                           Qt::Key_Backslash, Qt::Key_Slash};
    std::vector<Combination> tried;
    // Each of the four bits stands for one modifier, so 0 to 15 covers every combination, from
    // none to all four.
    for (unsigned bits = 0; bits < 16; ++bits) {
        Qt::KeyboardModifiers m;
        if (bits & 1) m |= Qt::ShiftModifier;
        if (bits & 2) m |= Qt::ControlModifier;
        if (bits & 4) m |= Qt::AltModifier;
        if (bits & 8) m |= Qt::MetaModifier;
        // Tab with Shift is left out because Qt reports that press as Key_Backtab, which has its
        // own row in the Removed table.
        for (int key : navigation)
            if (!kept(key, m) && !(key == Qt::Key_Tab && (m & Qt::ShiftModifier)))
                tried.push_back({key, m});
        if (m & Qt::ControlModifier)
            for (int key : letters) tried.push_back({key, m});
    }
    // The lists give 326 combinations: 214 from the navigation keys and 112 from the letters. The
    // check keeps the test from passing with an almost empty list after a change to the conditions
    // above.
    ASSERT_GT(tried.size(), 300u);

    // One area serves all rounds, so the selection and the view are set anew each time, while the
    // text, the modes and the clipboard carry over.
    for (const Combination& c : tried) {
        SCOPED_TRACE(describe(c));
        // The caret in the middle of a long line in the middle of the document, the view scrolled
        // both ways, a few characters selected.
        const Pos line = 60;
        // Column 150 of the 200, with text on both sides and lines above and below, so that a move
        // in any direction is possible and would show.
        const Pos caret = area.line_start(line) + 150;
        // The seven characters selected are "d abCd ", which a cut, a replacement or a change of
        // case would alter.
        area.select_and_show(caret - 7, caret);
        // Comes after the selection, since showing the caret may itself scroll the view.
        area.set_first_visible_line(50);
        QApplication::processEvents();
        const std::string before = area.text();
        const Pos first_line = area.first_visible_line();
        const int x = area.x_offset();
        // Were the view at the left edge, a key that scrolls back to it would go unnoticed.
        ASSERT_GT(x, 0);
        QTest::sendKeyEvent(QTest::Press, area.widget(), Qt::Key(c.key), text_of(c), c.modifiers);
        QTest::sendKeyEvent(QTest::Release, area.widget(), Qt::Key(c.key), text_of(c), c.modifiers);
        QApplication::processEvents();
        // Compared as a bool so that a failure does not print two texts of some 12,000 characters.
        // It stops the test, because later rounds rely on the same text.
        ASSERT_TRUE(area.text() == before);
        EXPECT_EQ(area.caret(), caret);
        EXPECT_EQ(area.anchor(), caret - 7);
        EXPECT_EQ(area.first_visible_line(), first_line);
        EXPECT_EQ(area.x_offset(), x);
        // Nothing in the loop resets these modes, so once a key switches one on, later rounds fail
        // as well; the first combination reported is the one to look at.
        EXPECT_FALSE(area.overtype());
        EXPECT_EQ(area.zoom(), 0);
        EXPECT_TRUE(area.selects_a_stream());
        EXPECT_EQ(area.selection_count(), 1);
        EXPECT_EQ(QApplication::clipboard()->text(), "clip");
    }
}

}  // namespace
