// Select all, the clipboard, undo and redo, and the case conversions on a real window.
#include <gtest/gtest.h>
#include <unicode/ucasemap.h>

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <functional>
#include <random>

#include "core/appearance/highlight_scan.h"
#include "core/editor/case_mapping.h"
#include "core/utf8.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "search/find_dialog.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

// Runs editor commands on a real EditorFixture and checks the text, selection, caret, view,
// clipboard, undo history and status line they leave. Where only the command or input varies, a
// table supplies the setup and the expected result, and a TEST_P body applies them to a fresh
// fixture. RefreshProbe and Snapshot are taken after the setup and before the command, so what
// they report is the command's own doing. The clipboard belongs to the application and outlives a
// fixture. Case conversion is checked against case_mapping, direct ICU calls and literal text,
// also with pieces of a few bytes. Positions are byte offsets into UTF-8.
std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}

QString clipboard_text() {
    return QGuiApplication::clipboard()->text();
}

void put_on_clipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// What a refresh would change, observed without a mock: the status label is set to a marker
// and the component is told nothing is styled. A status refresh replaces the marker; a
// highlighting pass styles the lines on screen, moving the styled end forward.
struct RefreshProbe {
    // Held by reference, so the probe must not outlive the fixture it watches.
    EditorFixture& f;
    // Settling comes first, so that a refresh still due from the setup cannot overwrite the marker
    // or style the text afterwards and be taken for the command's. Build the probe as the last
    // step before the command, since later setup work would trip it.
    explicit RefreshProbe(EditorFixture& fixture) : f(fixture) {
        f.settle();
        f.app().status_label->setText(QStringLiteral("probe"));
        f.area().set_styles(0, {});
    }
    bool status_refreshed() const { return f.app().status_label->text() != "probe"; }
    bool highlighted() const { return f.area().end_styled() > 0; }
};

// The defaulted comparison covers each member, so a command that only scrolls the view or only
// replaces the clipboard already makes two snapshots differ. Styles are left out, which lets
// RefreshProbe erase them between two snapshots without disturbing the comparison.
struct Snapshot {
    std::string text;
    Pos selection_start, selection_end, caret, first_line;
    QString clipboard;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(EditorFixture& f) {
    return {f.area().text(),  f.area().selection_start(),    f.area().selection_end(),
            f.area().caret(), f.area().first_visible_line(), clipboard_text()};
}

// A command that finds nothing to work on, with the state that makes it so. The command returns
// whether it consumed the request, and the test expects true even though nothing happens.
struct IdleCase {
    const char* name;
    std::function<void(EditorFixture&)> setup;
    std::function<bool(Skerrin&)> command;
};

class NothingToActOn : public ::testing::TestWithParam<IdleCase> {};

// The order matters here: the setup settles, the snapshot and the undo flags are read, and only
// then does the probe disturb the label and the styles. The first two probe checks come straight
// after the command and catch a refresh made inside it; the status check after settling catches
// one that was merely scheduled.
TEST_P(NothingToActOn, ChangesNothingAndRunsNoRefresh) {
    EditorFixture f;
    f.area().add_text(lines(40));
    f.area().move_caret_and_show(12);
    GetParam().setup(f);
    f.settle();
    const Snapshot before = snapshot(f);
    const bool could_undo = f.area().can_undo(), could_redo = f.area().can_redo();
    RefreshProbe probe(f);
    EXPECT_TRUE(GetParam().command(f.app()));  // consumed in every case
    EXPECT_FALSE(probe.highlighted());
    EXPECT_FALSE(probe.status_refreshed());
    f.settle();
    EXPECT_FALSE(probe.status_refreshed());  // nor later, through a change notification
    EXPECT_EQ(snapshot(f), before);
    EXPECT_EQ(f.area().can_undo(), could_undo);
    EXPECT_EQ(f.area().can_redo(), could_redo);
}

// Offers both plain text and HTML, so a copy that ran with no selection would be noticed by the
// lost text, and one that only added to the clipboard by the HTML left over. The clipboard takes
// ownership of the QMimeData, so it is not deleted here.
void no_selection_and_foreign_clipboard(EditorFixture&) {
    auto* data = new QMimeData;
    data->setText(QStringLiteral("from another program"));
    data->setHtml(QStringLiteral("<b>from another program</b>"));
    QGuiApplication::clipboard()->setMimeData(data);
}
// The selection is there as bait: a paste that treated an empty clipboard as empty text would
// delete bytes 3 to 9.
void selection_and_empty_clipboard(EditorFixture& f) {
    QGuiApplication::clipboard()->clear();
    f.area().select_keeping_view(3, 9);
}
// The clipboard holds data but no text. The selection runs backwards, with its anchor at 9 and its
// caret at 3, so a paste that collapsed or turned it round would change the snapshot.
void selection_and_picture_clipboard(EditorFixture& f) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    f.area().select_keeping_view(9, 3);
}
// Differs from the cleared clipboard in that text is set, only with no characters in it. The
// selection must survive this too.
void selection_and_empty_text_clipboard(EditorFixture& f) {
    put_on_clipboard(QString());
    f.area().select_keeping_view(3, 9);
}
// The text stays while its history goes, so an undo that still acted would show as changed text.
void empty_history(EditorFixture& f) {
    f.area().empty_undo_history();
}
// The undo makes a redo step available and the typing must discard it. The snapshot is taken after
// both, so the redo under test has to leave the typed text alone.
void undone_then_typed(EditorFixture& f) {
    f.app().undo_action();
    f.type("x");  // a new edit drops what was undone
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NothingToActOn,
    ::testing::Values(IdleCase{"CopyWithoutSelection", no_selection_and_foreign_clipboard,
                               [](Skerrin& s) { return s.copy_text(); }},
                      IdleCase{"CutWithoutSelection", no_selection_and_foreign_clipboard,
                               [](Skerrin& s) { return s.cut_text(); }},
                      IdleCase{"PasteFromEmptyClipboard", selection_and_empty_clipboard,
                               [](Skerrin& s) { return s.paste_text(); }},
                      IdleCase{"PasteOfAPicture", selection_and_picture_clipboard,
                               [](Skerrin& s) { return s.paste_text(); }},
                      IdleCase{"PasteOfEmptyText", selection_and_empty_text_clipboard,
                               [](Skerrin& s) { return s.paste_text(); }},
                      IdleCase{"UndoWithEmptyHistory", empty_history,
                               [](Skerrin& s) { return s.undo_action(); }},
                      IdleCase{"RedoWithNothingUndone", [](EditorFixture&) {},
                               [](Skerrin& s) { return s.redo_action(); }},
                      IdleCase{"RedoAfterANewEdit", undone_then_typed,
                               [](Skerrin& s) { return s.redo_action(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each command that acts runs its own refreshes and no others.
struct RefreshCase {
    const char* name;
    std::function<void(EditorFixture&)> setup;
    std::function<void(Skerrin&)> command;
    bool highlights;
    bool refreshes_status;
};

class RefreshesOfACommand : public ::testing::TestWithParam<RefreshCase> {};

// Nothing settles between the command and the checks, so only refreshes made within the call
// count. Adding a settle here would let later work in and blur the difference between the cases.
TEST_P(RefreshesOfACommand, AreItsOwn) {
    EditorFixture f;
    f.area().add_text("if x:\n    return 1  # one\n" + lines(30));
    f.area().move_caret_and_show(0);
    GetParam().setup(f);
    RefreshProbe probe(f);
    GetParam().command(f.app());
    EXPECT_EQ(probe.highlighted(), GetParam().highlights);
    EXPECT_EQ(probe.status_refreshed(), GetParam().refreshes_status);
}

// Bytes 0 to 9 cover "if x:", its line break and three of the four spaces that follow, so a cut
// joins two lines and alters both the highlighting and the counts.
void select_some(EditorFixture& f) {
    f.area().select_keeping_view(0, 9);
}

// Commands that leave the text alone run neither refresh, and cut, paste, undo and redo run both.
// Case conversion highlights at once but leaves the status for later, which is why its second flag
// is false. Redo needs an undo in its setup, or it would have nothing to act on.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefreshesOfACommand,
    ::testing::Values(RefreshCase{"SelectAll", [](EditorFixture&) {},
                                  [](Skerrin& s) { s.select_all(); }, false, false},
                      RefreshCase{"Copy", select_some, [](Skerrin& s) { s.copy_text(); }, false,
                                  false},
                      RefreshCase{"Cut", select_some, [](Skerrin& s) { s.cut_text(); }, true, true},
                      RefreshCase{"Paste", [](EditorFixture&) { put_on_clipboard("pasted\n"); },
                                  [](Skerrin& s) { s.paste_text(); }, true, true},
                      RefreshCase{"Undo", [](EditorFixture& f) { f.type("ab"); },
                                  [](Skerrin& s) { s.undo_action(); }, true, true},
                      RefreshCase{"Redo",
                                  [](EditorFixture& f) {
                                      f.type("ab");
                                      f.app().undo_action();
                                  },
                                  [](Skerrin& s) { s.redo_action(); }, true, true},
                      RefreshCase{"UpperCase", [](EditorFixture&) {},
                                  [](Skerrin& s) { s.convert_to_upper(); }, true, false},
                      RefreshCase{"LowerCase", select_some,
                                  [](Skerrin& s) { s.convert_to_lower(); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The clipboard is first filled with text and HTML, so a format left over from before would show
// up in formats(). Bytes 6 to 13 hold "н", the break and "дв", which is 2 + 1 + 2 + 2 = 7 bytes.
// Cutting them joins the lines into "одиа три": two words, eight characters, with the caret at
// byte 6 but column 3, since the status counts characters.
TEST(Commands, CopyAndCutLeaveTheSelectedTextAsTheClipboardsOnlyContent) {
    for (const bool cut : {false, true}) {
        EditorFixture f;
        f.area().add_text("один\nдва три");
        no_selection_and_foreign_clipboard(f);
        f.area().select_keeping_view(6, 13);  // "н\nдв": from inside the first word
        const std::string selected = f.area().text().substr(6, 7);
        cut ? f.app().cut_text() : f.app().copy_text();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->formats(), QStringList{"text/plain"}) << cut;
        EXPECT_EQ(clipboard_text().toStdString(), selected);
        if (cut) {
            EXPECT_EQ(f.area().text(), "одиа три");
            EXPECT_EQ(f.area().caret(), 6);
            EXPECT_EQ(f.area().selection_start(), f.area().selection_end());
            EXPECT_EQ(f.status(), "Стр: 1 | Кол: 3 | Слов: 2 | Символов: 8");
        } else {
            EXPECT_EQ(f.area().selection_start(), 6);
            EXPECT_EQ(f.area().selection_end(), 13);
        }
    }
}

// The document and the expected text carry their positions as marks, so a case reads as a picture
// of before and after. The marks are removed before use, which means that a case cannot contain
// these characters as text.
struct PasteCase {
    const char* name;
    QString clipboard;
    std::string document;  // "|" marks the caret, "[" and "]" the selection
    std::string expected;  // "|" marks the caret
};

class PasteTable : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTable, InsertsTheClipboardsTextWithLfAlone) {
    const PasteCase& c = GetParam();
    EditorFixture f;
    std::string doc = c.document;
    // Removes the first occurrence of a mark and returns where it stood, or -1 when there is none.
    // Each call shortens doc, so a position is right only as long as no mark removed later stood
    // before it.
    const auto take = [&doc](char mark) {
        const auto at = doc.find(mark);
        if (at == std::string::npos) return Pos(-1);
        doc.erase(at, 1);
        return Pos(at);
    };
    const Pos caret = take('|');
    const Pos open = take('[');
    const Pos close = take(']');
    // Traced for "ab]cd[ef": "[" is found at 5 and removed, then "]" at 2. Removing "]" moves what
    // followed it one byte left, so the anchor becomes 4 and the selection runs from 4 back to 2
    // over "cd". For "ab[cdef]gh" the positions are 2 and 6 and need no correction.
    const Pos anchor = close >= 0 && close < open ? open - 1 : open;  // "]" stood before "["
    f.area().add_text(doc);
    if (open >= 0)
        f.area().select_keeping_view(anchor, close);
    else
        f.area().move_caret_and_show(caret);
    put_on_clipboard(c.clipboard);
    f.app().paste_text();
    // The caret mark is located before it is erased. Its index is then the byte offset in the
    // clean text, because nothing else is removed in front of it.
    std::string expected = c.expected;
    const Pos expected_caret = Pos(expected.find('|'));
    expected.erase(std::size_t(expected_caret), 1);
    EXPECT_EQ(f.area().text(), expected);
    EXPECT_EQ(f.area().caret(), expected_caret);
    EXPECT_EQ(f.area().selection_start(), f.area().selection_end());
    // A document has one line more than it has breaks, so a carriage return left in and counted as
    // a break would give a wrong number. The gutter is compared right after the paste, with no
    // settling, so its rows must already agree with the text.
    EXPECT_EQ(f.area().line_count(), Pos(std::count(expected.begin(), expected.end(), '\n') + 1));
    EXPECT_EQ(f.app().line_numbers->rows().size(), std::size_t(f.area().line_count()));
}

// In MixedBreaks the clipboard reads CR LF, CR, "2", LF, CR LF. A CR LF pair becomes one LF and a
// lone CR becomes one as well, which gives "1", two breaks, "2" and two breaks, with the caret
// left in front of the old "z".
INSTANTIATE_TEST_SUITE_P(
    Commands, PasteTable,
    ::testing::Values(PasteCase{"AtTheCaret", "xy", "ab|cd", "abxy|cd"},
                      PasteCase{"CrLf", "1\r\n2\r\n", "|", "1\n2\n|"},
                      PasteCase{"LoneCr", "1\r2\r\r3", "a|", "a1\n2\n\n3|"},
                      PasteCase{"MixedBreaks", "1\r\n\r2\n\r\n", "|z", "1\n\n2\n\n|z"},
                      PasteCase{"OverASelection", "NEW", "ab[cdef]gh", "abNEW|gh"},
                      PasteCase{"OverASelectionMadeBackwards", "Ж", "ab]cd[ef", "abЖ|ef"},
                      PasteCase{"Cyrillic", "привет", "|", "привет|"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without scroll_to_end the view is put about a third of the way down and the caret on the middle
// line, so with 500 lines neither end of the text needs to be on screen.
struct SelectAllCase {
    const char* name;
    int lines;
    bool scroll_to_end;
};

class SelectAllTable : public ::testing::TestWithParam<SelectAllCase> {};

// With 500 lines the middle case puts the caret on line index 250 and asks for 166 as the top
// line. The top line and the sideways offset are recorded only after settling, so that scrolling
// still under way is not blamed on select_all.
TEST_P(SelectAllTable, CoversTheTextAndKeepsTheView) {
    EditorFixture f;
    f.area().add_text(lines(GetParam().lines));
    if (GetParam().scroll_to_end) {
        f.key(Qt::Key_End, Qt::ControlModifier);
    } else {
        f.area().move_caret_and_show(f.area().line_start(f.area().line_count() / 2));
        f.area().set_first_visible_line(f.area().line_count() / 3);
    }
    f.settle();
    const Pos top = f.area().first_visible_line();
    const int x_offset = f.area().x_offset();
    f.app().select_all();
    f.settle();
    EXPECT_EQ(f.area().selection_start(), 0);
    EXPECT_EQ(f.area().selection_end(), f.area().length());
    EXPECT_EQ(f.area().first_visible_line(), top);
    // The caret stands at an end that is on screen when one is, so bringing it into view later
    // moves nothing.
    const Pos caret = f.area().caret();
    EXPECT_TRUE(caret == 0 || caret == f.area().length());
    // Forces the scroll that a later action might cause. If the caret had been left at the end
    // that is off screen, the view would jump here.
    f.area().scroll_to_caret();
    // The start is on screen when the top line is 0, and the end when the last line's index is
    // below the first index past the screen. If 40 lines fit and the top is 460, then 499 < 500
    // holds. When neither end is visible, scrolling to the caret has to move the view, so the
    // checks are skipped.
    const bool an_end_on_screen =
        top == 0 || f.area().line_count() - 1 < top + f.area().lines_on_screen();
    if (an_end_on_screen) {
        EXPECT_EQ(f.area().first_visible_line(), top);
        EXPECT_EQ(f.area().x_offset(), x_offset);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, SelectAllTable,
                         ::testing::Values(SelectAllCase{"ShortDocument", 3, false},
                                           SelectAllCase{"ViewAtTheEnd", 500, true},
                                           SelectAllCase{"ViewInTheMiddle", 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text ends with a break, which leaves an empty last line, and the clipboard must include that
// break. After the cut the status shows column 0 with no words and no characters.
TEST(Commands, SelectAllThenCopyOrCut) {
    EditorFixture f;
    f.area().add_text("a\nb\n");
    f.app().select_all();
    f.app().copy_text();
    EXPECT_EQ(clipboard_text(), "a\nb\n");
    f.app().select_all();
    f.app().cut_text();
    EXPECT_EQ(f.area().text(), "");
    EXPECT_EQ(clipboard_text(), "a\nb\n");
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0");
}

// Selecting everything in an empty document gives an empty selection, so the copy must act as it
// does with no selection and leave the clipboard alone.
TEST(Commands, SelectAllOfAnEmptyDocumentCopiesNothing) {
    EditorFixture f;
    put_on_clipboard("kept");
    f.app().select_all();
    f.app().copy_text();
    EXPECT_EQ(clipboard_text(), "kept");
}

// Neither a new file nor opening one clears the history. The first undo brings "abc" back after
// new_file, and opening the file from there adds the loading on top, so undoing everything passes
// through "abc" on its way to the empty document.
TEST(Commands, UndoAndRedoReachAcrossNewAndOpen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("opened.txt");
    write_bytes(path, "from the file\n");
    EditorFixture f;
    f.type("abc");
    f.app().new_file();
    EXPECT_EQ(f.area().text(), "");
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "abc");
    f.app().open_file_by_path(path);
    // The text is only compared once the loading is done, which finish_work waits for.
    f.finish_work();
    EXPECT_EQ(f.area().text(), "from the file\n");
    std::vector<std::string> seen;
    DocumentHistory& history = SkerrinInternals::history(f.app());
    // The number of steps is not fixed by the test, so the loop collects each text it passes and
    // only the first and the last are compared.
    while (history.can_undo()) {
        f.app().undo_action();
        seen.push_back(f.area().text());
    }
    // The loading is taken back first, in one step, bringing back what was shown; then the
    // typing.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "abc");
    EXPECT_EQ(seen.back(), "");
    while (history.can_redo()) f.app().redo_action();
    EXPECT_EQ(f.area().text(), "from the file\n");
    EXPECT_EQ(f.status(), "Стр: 2 | Кол: 0 | Слов: 3 | Символов: 14");
}

// Text typed right after an edit of the program's own is an undo step of its own: the component
// would merge typing at the end of a loaded or pasted text into that edit.
struct StepCase {
    const char* name;
    std::function<void(EditorFixture&, const QString& dir)> edit;
    bool backspace = false;  // what follows: Backspace, or typing
};

class TypingAfterAnEdit : public ::testing::TestWithParam<StepCase> {};

// The text is recorded after the edit, so one undo has to bring back exactly that. Had the typing
// been merged into the edit, the same undo would go back further, to the "ab" typed at the start.
TEST_P(TypingAfterAnEdit, IsUndoneAlone) {
    QTemporaryDir dir;
    EditorFixture f;
    f.type("ab");
    GetParam().edit(f, dir.path());
    const std::string before = f.area().text();
    if (GetParam().backspace)
        f.key(Qt::Key_Backspace);
    else
        f.type("cd");
    // Proves that the keys reached the document. Otherwise the undo would take back the edit
    // itself and the last check would fail for a misleading reason.
    ASSERT_NE(f.area().text(), before);
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TypingAfterAnEdit,
    ::testing::Values(StepCase{"open",
                               [](EditorFixture& f, const QString& dir) {
                                   const QString path = dir + "/loaded.py";
                                   write_bytes(path, "loaded text");
                                   f.app().open_file_by_path(path);
                                   f.finish_work();
                               }},
                      StepCase{"paste",
                               [](EditorFixture& f, const QString&) {
                                   put_on_clipboard("pasted");
                                   f.app().paste_text();
                               }},
                      StepCase{"paste_over_a_selection",
                               [](EditorFixture& f, const QString&) {
                                   put_on_clipboard("pasted");
                                   f.area().select_keeping_view(0, 2);
                                   f.app().paste_text();
                               }},
                      StepCase{"cut",
                               [](EditorFixture& f, const QString&) {
                                   f.area().select_keeping_view(0, 1);
                                   f.app().cut_text();
                                   // After the cut the caret is at 0, in front of the remaining
                                   // "b". Moving it to the end makes the typing continue the text,
                                   // as in the other cases.
                                   f.area().move_caret_and_show(f.area().length());
                               }},
                      StepCase{
                          "convert_to_upper",
                          [](EditorFixture& f, const QString&) { f.app().convert_to_upper(); }},
                      StepCase{"replace_all",
                               [](EditorFixture& f, const QString&) {
                                   FindDialog* d = SkerrinInternals::open_find_dialog(f.app());
                                   d->find_entry->setText("b");
                                   d->replace_entry->setText("xy");
                                   d->replace_all();
                                   d->dialog->close();
                                   // The dialog had the focus, and the keys typed next are meant
                                   // for the document.
                                   f.area().widget()->setFocus();
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The label is read directly with no settling, so both commands must have updated it before
// returning. "one two" gives two words and seven characters, with the caret back at its end after
// the redo.
TEST(Commands, UndoAndRedoShowTheNewCaretAndCountsAtOnce) {
    EditorFixture f;
    f.type("one two");
    f.app().undo_action();
    EXPECT_EQ(f.app().status_label->text(), "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0");
    f.app().redo_action();
    EXPECT_EQ(f.app().status_label->text(), "Стр: 1 | Кол: 7 | Слов: 2 | Символов: 7");
}

// --- Case conversion --------------------------------------------------------------------------

TEST(CaseConversion, WholeDocumentWithoutSelectionAsOneUndoStep) {
    EditorFixture f;
    const std::string text = "straße ΟΔΟΣ\nİ ﬁ Привет";
    f.area().add_text(text);
    f.area().move_caret_and_show(3);
    f.app().convert_to_upper();
    EXPECT_EQ(f.area().text(), case_mapping::convert(text, case_mapping::Case::upper));
    EXPECT_EQ(f.area().selection_start(), f.area().selection_end());
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), text);
    f.app().redo_action();
    EXPECT_EQ(f.area().text(), "STRASSE ΟΔΟΣ\nİ FI ПРИВЕТ");
    f.app().convert_to_lower();
    EXPECT_EQ(f.area().text(), "strasse οδος\ni\u0307 fi привет");
}

// The second selection is made backwards from 9 to 0 and covers "abc ας " (4 + 4 + 1 bytes). "def"
// is outside both selections and must stay in lower case.
TEST(CaseConversion, OnlyTheSelectionWhenThereIsOne) {
    EditorFixture f;
    f.area().add_text("abc ΑΣ def");
    f.area().select_keeping_view(4, 8);  // "ΑΣ": the final sigma rule sees the selected text alone
    f.app().convert_to_lower();
    EXPECT_EQ(f.area().text(), "abc ας def");
    EXPECT_EQ(f.area().selection_start(), f.area().selection_end());
    f.area().select_keeping_view(9, 0);
    f.app().convert_to_upper();
    EXPECT_EQ(f.area().text(), "ABC ΑΣ def");
}

// The selection reaches the empty line after the final break, so this shows that the end is
// neither cut short nor given an extra break.
TEST(CaseConversion, AfterSelectAllCoversTheTextExactly) {
    EditorFixture f;
    f.area().add_text("ab\n");
    f.app().select_all();
    f.app().convert_to_upper();
    EXPECT_EQ(f.area().text(), "AB\n");
}

// The caret is on line index 400 while the view starts at 390, and replacing the whole text could
// easily move either. Only the caret's line is checked in the first half, because the letters on
// both sides of it change.
TEST(CaseConversion, KeepsTheViewAndTheCaretsPlaceInUnchangedText) {
    EditorFixture f;
    f.area().add_text(lines(600));
    const Pos caret = f.area().line_start(400) + 2;  // "li|ne 401": "LINE" changes around it
    f.area().move_caret_and_show(caret);
    f.area().set_first_visible_line(390);
    f.settle();
    f.app().convert_to_upper();
    f.settle();
    EXPECT_EQ(f.area().first_visible_line(), 390);
    EXPECT_EQ(f.area().line_from_position(f.area().caret()), 400);
    const std::string upper = f.area().text();
    EXPECT_EQ(upper.substr(0, 13), "LINE 1\nLINE 2");
    // Digits and line breaks stay, so text after the last letter keeps its place exactly.
    f.area().move_caret_and_show(f.area().length());
    f.app().convert_to_lower();
    EXPECT_EQ(f.area().caret(), f.area().length());
    EXPECT_EQ(f.area().text(), lines(600));
}

// Highlighting must be current as soon as the command returns, since nothing settles after it.
// "IF" is not a keyword, so the mark at 0 falls back to the default and returns with the lower
// case. Position 10 is the "r" of "return": six bytes for the first line and its break, then four
// spaces.
TEST(CaseConversion, KeywordColourFollowsAtOnce) {
    EditorFixture f;
    f.area().add_text("if x:\n    return 1");
    f.settle();
    EXPECT_EQ(f.area().mark_at(0), highlight_scan::style_keyword);
    f.app().convert_to_upper();
    EXPECT_EQ(f.area().mark_at(0), highlight_scan::style_default);
    f.app().convert_to_lower();
    EXPECT_EQ(f.area().mark_at(0), highlight_scan::style_keyword);
    EXPECT_EQ(f.area().mark_at(10), highlight_scan::style_keyword);  // "return"
}

// Each ß becomes two letters, so four characters grow to six. The End key then puts the caret
// behind the last one, and the status must show 6 both as the column and as the count.
TEST(CaseConversion, SharpSLengthensTheTextAndTheCountsFollowAtTheNextRefresh) {
    EditorFixture f;
    f.type("ßß x");
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 4 | Слов: 2 | Символов: 4");
    f.app().convert_to_upper();
    EXPECT_EQ(f.area().text(), "SSSS X");
    f.key(Qt::Key_End);
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 6 | Слов: 2 | Символов: 6");
}

// ICU's conversion of the whole text in one call.
std::string whole_text_icu(std::string_view text, case_mapping::Case to) {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);
    const auto fn = to == case_mapping::Case::upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    // The extra byte leaves room for a terminator and keeps the buffer from being empty when the
    // text is, as happens when the caret test passes the text before position 0. ICU returns the
    // length in bytes, and the buffer is cut to it afterwards.
    std::string out(text.size() * case_mapping::max_growth + 1, '\0');
    const int32_t n =
        fn(map, out.data(), int32_t(out.size()), text.data(), int32_t(text.size()), &status);
    ucasemap_close(map);
    out.resize(std::size_t(n));
    return out;
}

// With pieces of a few bytes, the document converts as ICU converts the whole text, around final
// sigmas at every distance from the cuts, and the caret ends before the character it stood
// before: after the conversion of the text before it.
TEST(CaseConversion, InSmallPiecesEqualsTheWholeTextAndKeepsTheCaret) {
    std::mt19937 rng(21);
    const std::vector<std::string> pieces = {"Σ",  "Σ", "Α", "a",      "ß", "İ", "ж", " ",
                                             "\n", ".", "'", "\u0301", "ΐ", "ŉ", "ς", "x"};
    EditorFixture f(QStringList(), "dark", false);
    TextArea& area = f.area();
    for (int round = 0; round < 150; ++round) {
        const std::size_t piece = std::size_t(random_int(rng, 1, 7));
        SkerrinInternals::set_conversion_limits(f.app(), piece);
        const std::string text = random_text(rng, pieces, random_int(rng, 1, 25));
        const auto to = round % 2 ? case_mapping::Case::upper : case_mapping::Case::lower;
        area.clear_all();
        area.add_text(text);
        // The caret may also stand at the very end. A position inside a character is moved back to
        // its first byte, so the text before the caret is valid UTF-8 when it is converted by
        // itself.
        Pos caret = Pos(random_int(rng, 0, int(text.size())));
        while (caret > 0 && utf8::is_continuation(static_cast<unsigned char>(text[caret]))) --caret;
        area.move_caret_and_show(caret);
        to == case_mapping::Case::upper ? f.app().convert_to_upper() : f.app().convert_to_lower();
        ASSERT_EQ(area.text(), whole_text_icu(text, to)) << text << " in pieces of " << piece;
        // The expected caret is the length of the converted text before it. For "ŉx" with the
        // caret at 2, upper case turns ŉ into three bytes, so the caret ends at 3. A sigma at the
        // end of that shorter text may take the other form, but σ and ς are both two bytes, so the
        // length still holds.
        ASSERT_EQ(area.caret(), Pos(whole_text_icu(text.substr(0, caret), to).size()))
            << text << " caret at " << caret << " in pieces of " << piece;
    }
}

// In the whole document the second sigma would be σ, because Α follows it, and the one after the
// apostrophe would be ς, because a letter stands before it. Seeing only the selection reverses
// both. The lower case letters here are as long as the capitals, so 12 and 19 still fit after the
// first conversion.
TEST(CaseConversion, ASelectionInSmallPiecesSeesItsOwnTextAlone) {
    EditorFixture f(QStringList(), "dark", false);
    SkerrinInternals::set_conversion_limits(f.app(), 1);
    TextArea& area = f.area();
    area.add_text("ΑΣ ΑΣΑ'Σ ΑΣ");
    area.select_keeping_view(
        0, 9);  // "ΑΣ ΑΣ": its last sigma ends the selection, so it is final there
    f.app().convert_to_lower();
    EXPECT_EQ(area.text(), "ας αςΑ'Σ ΑΣ");
    area.select_keeping_view(
        12, 19);  // "Σ ΑΣ": its first sigma starts it, so it follows no letter there
    f.app().convert_to_lower();
    EXPECT_EQ(area.text(), "ας αςΑ'σ ας");
}

// A conversion that would make the text longer than the component can hold is refused whole,
// with a box, and leaves the document and its undo history as they were.
TEST(CaseConversion, ATextThatWouldGrowTooLongIsRefusedWhole) {
    EditorFixture f(QStringList(), "dark", false);
    TextArea& area = f.area();
    const std::string text = "ab ŉŉ ŉ";  // each ŉ (two bytes) becomes ʼN (three)
    area.add_text(text);
    const Pos length = area.length();
    area.move_caret_and_show(2);
    for (const bool fits : {false, true}) {
        SkerrinInternals::set_conversion_limits(f.app(), 2, fits ? length + 3 : length + 2);
        // Both rounds share one fixture, so messages from the round before are dropped.
        f.prompts.informations.clear();
        f.app().convert_to_upper();
        if (fits) {
            EXPECT_EQ(area.text(), "AB \u02BCN\u02BCN \u02BCN");
            EXPECT_TRUE(f.prompts.informations.isEmpty());
        } else {
            EXPECT_EQ(area.text(), text);
            EXPECT_EQ(area.caret(), 2);
            EXPECT_EQ(
                f.prompts.informations,
                QStringList(QStringLiteral(
                                "Смена регистра|Регистр не изменён: текст стал бы длиннее %1 байт")
                                .arg(length + 2)));
            // Nothing joined the history: one undo takes back the text itself.
            area.undo();
            EXPECT_EQ(area.text(), "");
            area.redo();
        }
    }
}

// A document of several conversion pieces, with the final sigma's context at every distance
// from the cuts, converts as the whole text does.
TEST(CaseConversion, HugeDocumentEqualsTheWholeTextReference) {
    std::mt19937 rng(5);
    const std::vector<std::string> pieces = {"Σ",  "Α",    "abc ", "ß",  "İ", "жЖ", " ",
                                             "\n", ".",    "'",    "12", "ﬁ", "ς",  "\u0301",
                                             "ΑΣ", "word", "WORD", "\t", "x"};
    EditorFixture f;
    // Taken from the running program, so the text keeps spanning several pieces if that size is
    // changed.
    const std::size_t piece = SkerrinInternals::conversion_piece(f.app());
    std::string text;
    while (text.size() < 3 * piece) text += random_text(rng, pieces, 1000);
    text += std::string(piece + piece / 2, 'q');  // one word longer than a piece
    for (int i = 0; i < int(piece + piece / 2) / 2; ++i) text += "Ж";  // and one not ASCII
    f.area().add_text(text);
    for (const auto to : {case_mapping::Case::upper, case_mapping::Case::lower}) {
        const std::string before = f.area().text();
        to == case_mapping::Case::upper ? f.app().convert_to_upper() : f.app().convert_to_lower();
        EXPECT_EQ(f.area().text(), case_mapping::convert(before, to));
        f.app().undo_action();
        EXPECT_EQ(f.area().text(), before);
        // The redo leaves the upper case text in place, and the second round converts that. This
        // is why the text before the conversion is read again in each round.
        f.app().redo_action();
    }
}

}  // namespace
