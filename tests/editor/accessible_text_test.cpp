// The editing area as a screen reader reads it: Qt's text interface of the area, in UTF-16 code
// units, and the events it sends as the text, the caret and the selection change.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor/accessibility.h"
#include "editor/scintilla.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

// "ab\n" is 0..2, "жук 😀x\r\n" 3..11 (the emoji 7 and 8, CR 10, LF 11), "😀\n" 12..14 and
// "end" 15..17: 18 code units in all.
const std::string sample =
    "ab\n\xD0\xB6\xD1\x83\xD0\xBA \xF0\x9F\x98\x80x\r\n\xF0\x9F\x98\x80\nend";
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Returns null when Qt has no interface for the widget or that interface offers no text, so each
// caller asserts on the result before using it. The pointer belongs to Qt's accessibility cache
// and must not be deleted.
QAccessibleTextInterface* text_of(EditorFixture& f) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.area().widget());
    return iface ? iface->textInterface() : nullptr;
}

// Adding text leaves the caret behind it, so the caret is put back at 0 for a known start. The
// texts passed here are UTF-8 bytes, while the offsets asked for afterwards are UTF-16 code units.
void show_text(EditorFixture& f, const std::string& bytes) {
    f.area().clear_all();
    f.area().add_text(bytes);
    f.area().move_caret_and_show(0);
    f.settle();
}

// Picks which of Qt's three questions a row of the table puts: textAtOffset, textBeforeOffset or
// textAfterOffset.
enum class Ask { at, before, after };

// One question and its full answer. The range is half-open, and -1, -1 with an empty text means
// that there is no such piece.
struct Piece {
    const char* name;
    Ask ask;
    QAccessible::TextBoundaryType boundary;
    int offset;
    const char* text;
    int start, end;
};

TEST(AccessibleText, PiecesAroundAnOffset) {
    EditorFixture f;
    show_text(f, sample);
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    using Q = QAccessible;
    // The kinds differ at the very end of the text: offset 18 holds no character, so the character
    // answer is -1, -1, yet it still lies on the last line, which comes back as 15 to 18. Line
    // pieces include their line end, so "ab\n" is 0 to 3 and not 0 to 2.
    const Piece cases[] = {
        {"character at the start", Ask::at, Q::CharBoundary, 0, "a", 0, 1},
        {"a surrogate pair is one character", Ask::at, Q::CharBoundary, 7, "😀", 7, 9},
        {"the middle of a pair is the pair", Ask::at, Q::CharBoundary, 8, "😀", 7, 9},
        {"CRLF is one character, as in Qt's graphemes", Ask::at, Q::CharBoundary, 10, "\r\n", 10,
         12},
        {"cyrillic character", Ask::at, Q::CharBoundary, 4, "у", 4, 5},
        {"no character at the end", Ask::at, Q::CharBoundary, 18, "", -1, -1},
        {"past the end", Ask::at, Q::CharBoundary, 19, "", -1, -1},
        {"cyrillic word", Ask::at, Q::WordBoundary, 4, "жук", 3, 6},
        {"a space between words", Ask::at, Q::WordBoundary, 6, " ", 6, 7},
        {"word at the last line", Ask::at, Q::WordBoundary, 16, "end", 15, 18},
        {"first line with its LF", Ask::at, Q::LineBoundary, 0, "ab\n", 0, 3},
        {"a line ending in CRLF", Ask::at, Q::LineBoundary, 5, "жук 😀x\r\n", 3, 12},
        {"its LF is on it", Ask::at, Q::LineBoundary, 11, "жук 😀x\r\n", 3, 12},
        {"a line of a pair", Ask::at, Q::LineBoundary, 14, "😀\n", 12, 15},
        {"the last line at the end", Ask::at, Q::LineBoundary, 18, "end", 15, 18},
        {"the whole text", Ask::at, Q::NoBoundary, 5, "ab\nжук 😀x\r\n😀\nend", 0, 18},
        {"character before a pair's end", Ask::before, Q::CharBoundary, 9, "😀", 7, 9},
        {"nothing before the start", Ask::before, Q::CharBoundary, 0, "", -1, -1},
        {"the last character before the end", Ask::before, Q::CharBoundary, 18, "d", 17, 18},
        {"the word before a space", Ask::before, Q::WordBoundary, 6, "жук", 3, 6},
        {"the last word before the end", Ask::before, Q::WordBoundary, 18, "end", 15, 18},
        {"the line before", Ask::before, Q::LineBoundary, 5, "ab\n", 0, 3},
        {"no line before the first", Ask::before, Q::LineBoundary, 1, "", -1, -1},
        {"character after a space is the pair", Ask::after, Q::CharBoundary, 6, "😀", 7, 9},
        {"nothing after the last character", Ask::after, Q::CharBoundary, 17, "", -1, -1},
        {"the space after a word", Ask::after, Q::WordBoundary, 3, " ", 6, 7},
        {"the line after the first", Ask::after, Q::LineBoundary, 0, "жук 😀x\r\n", 3, 12},
        {"no line after the last", Ask::after, Q::LineBoundary, 16, "", -1, -1},
    };
    for (const Piece& c : cases) {
        SCOPED_TRACE(c.name);
        // No answer in the table contains -2, so a call that leaves its out parameters untouched
        // fails the comparison, even where -1 is expected.
        int start = -2, end = -2;
        QString got;
        if (c.ask == Ask::at) got = t->textAtOffset(c.offset, c.boundary, &start, &end);
        if (c.ask == Ask::before) got = t->textBeforeOffset(c.offset, c.boundary, &start, &end);
        if (c.ask == Ask::after) got = t->textAfterOffset(c.offset, c.boundary, &start, &end);
        EXPECT_EQ(got, QString::fromUtf8(c.text));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    // Whatever Qt's word boundaries make of an emoji, the piece holds the whole pair.
    int start = -2, end = -2;
    t->textAtOffset(8, QAccessible::WordBoundary, &start, &end);
    EXPECT_LE(start, 7);
    EXPECT_GE(end, 9);
}

// A start and end passed to text(), with the text due back. An end of -1 stands for the end of the
// document.
struct Range {
    const char* name;
    int start, end;
    const char* text;
};

TEST(AccessibleText, TextBetweenOffsets) {
    EditorFixture f;
    show_text(f, sample);
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->characterCount(), 18);
    // Offsets inside a pair are widened outwards and never split it: 8 to 9 starts on the second
    // half of the emoji and reads as 7 to 9, and 3 to 8 reads as 3 to 9. An end of 40 is cut to
    // 18, and a start behind its end gives an empty text instead of swapped ends.
    const Range cases[] = {
        {"first line", 0, 3, "ab\n"},
        {"a pair", 7, 9, "😀"},
        {"a start inside a pair takes the pair", 8, 9, "😀"},
        {"an end inside a pair takes the pair", 3, 8, "жук 😀"},
        {"CRLF", 10, 12, "\r\n"},
        {"the last line", 15, 18, "end"},
        {"to the end", 12, -1, "😀\nend"},
        {"past the end stops there", 15, 40, "end"},
        {"empty", 4, 4, ""},
        {"backwards is empty", 5, 3, ""},
    };
    for (const Range& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t->text(c.start, c.end), QString::fromUtf8(c.text));
    }
}

TEST(AccessibleText, AnAnswerCarriesAtMostAMebibyte) {
    // One answer is one D-Bus message, which may not exceed 128 MiB: the whole text of a large
    // document, or a line of megabytes, comes cut at a character near 1 MiB of its bytes.
    EditorFixture f;
    // The single one-byte "x" shifts each two-byte letter to an odd byte offset. Without it the
    // limit of 1048576 bytes would fall exactly between two letters, and cutting inside a
    // character would go untested.
    std::string line = "x";
    for (int i = 0; i < 800000; ++i) line += "\xD0\xB6";  // ж, two bytes
    show_text(f, line + "\nend");
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    // In code units: the "x", 800000 letters of one unit each, the LF and "end", which makes
    // 800005. The count is of the whole document and is not cut as the answers are.
    const int count = 1 + 800000 + 1 + 3;
    EXPECT_EQ(t->characterCount(), count);
    // Byte 1 MiB is the second of a "ж": the answer stops before that letter.
    const QString head = QString::fromUtf8(line.substr(0, (std::size_t(1) << 20) - 1));
    // The head is 1048575 bytes: one for "x" and 1048574 for 524287 letters. That is 524288 code
    // units, about half the number of bytes, so a limit applied to units would give another
    // length.
    ASSERT_EQ(head.size(), 1 + 524287);
    // Compared whole, not printed: a failure would print megabytes.
    EXPECT_EQ(t->text(0, -1).size(), head.size());
    EXPECT_TRUE(t->text(0, -1) == head);
    EXPECT_TRUE(t->text(0, count) == head);
    EXPECT_EQ(t->text(1, 3), QString::fromUtf8("\xD0\xB6\xD0\xB6"));
    // The limit applies to the length of an answer, not to where it lies: these three letters
    // stand behind more than 1.6 million bytes and still come whole.
    EXPECT_EQ(t->text(count - 3, -1), "end");
    struct Case {
        const char* name;
        int offset;
        QAccessible::TextBoundaryType boundary;
        QString text;
        int start, end;
    };
    // The reported end is where the returned text stops, not where the line does. For offset
    // 700000 the answer is 0 to 524288, a range that doesn't even contain the offset asked about,
    // so start and end always match the text handed over.
    const Case cases[] = {
        {"the long line, to where its text stops", 700000, QAccessible::LineBoundary, head, 0,
         int(head.size())},
        {"the whole text", 0, QAccessible::NoBoundary, head, 0, int(head.size())},
        {"a short line after it", count - 2, QAccessible::LineBoundary, "end", count - 3, count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int start = -2, end = -2;
        const QString got = t->textAtOffset(c.offset, c.boundary, &start, &end);
        EXPECT_EQ(got.size(), c.text.size());
        EXPECT_TRUE(got == c.text);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(AccessibleText, AnEmptyDocument) {
    EditorFixture f;
    show_text(f, "");
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->characterCount(), 0);
    EXPECT_EQ(t->cursorPosition(), 0);
    EXPECT_EQ(t->text(0, -1), QString());
    int start = -2, end = -2;
    EXPECT_EQ(t->textAtOffset(0, QAccessible::CharBoundary, &start, &end), QString());
    EXPECT_EQ(start, -1);
    EXPECT_EQ(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString());
    // An empty document still has one line, so the line question finds an empty piece at 0 to 0,
    // where the character question above finds none and reports -1.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(t->selectionCount(), 0);
}

TEST(AccessibleText, CaretAndSelectionInCodeUnits) {
    EditorFixture f;
    show_text(f, sample);
    TextArea& a = f.area();
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    // The area counts in UTF-8 bytes and the interface in UTF-16 units, so this test states each
    // place in both. The line starts are at bytes 3, 17 and 22 and at units 3, 12 and 15.
    const Pos line1 = a.line_start(1), line2 = a.line_start(2), line3 = a.line_start(3);
    struct Caret {
        const char* name;
        Pos pos;
        int offset;
    };
    // For example, "after a pair" is 11 bytes into the second line: three letters of 2 bytes, a
    // space and an emoji of 4. In units that is 3 + 3 + 1 + 2 = 9.
    const Caret carets[] = {
        {"start", 0, 0},
        {"after a cyrillic letter", line1 + 2, 4},
        {"after a pair", line1 + 11, 9},
        {"before the CR", line1 + 12, 10},
        {"at a line start after CRLF", line2, 12},
        {"end", a.length(), 18},
        {"the last line's start", line3, 15},
    };
    for (const Caret& c : carets) {
        SCOPED_TRACE(c.name);
        a.move_caret_and_show(c.pos);
        EXPECT_EQ(t->cursorPosition(), c.offset);
        // The caret is sent to 0 first, because otherwise it would already stand at the expected
        // place and the next call could do nothing and still pass.
        t->setCursorPosition(0);
        EXPECT_EQ(a.caret(), 0);
        t->setCursorPosition(c.offset);
        EXPECT_EQ(a.caret(), c.pos);
    }
    // Into the middle of a pair: before it.
    t->setCursorPosition(8);
    // Three letters of two bytes and a space make 7 bytes, which is where the emoji begins.
    // Reading the caret back then gives 7 and not the 8 that was set.
    EXPECT_EQ(a.caret(), line1 + 7);
    EXPECT_EQ(t->cursorPosition(), 7);

    // Index 0 is the first selection, the one used throughout here. The caret ends up at the
    // second offset, so a reader that sets 3 to 9 leaves it behind the emoji.
    t->setSelection(0, 3, 9);
    EXPECT_EQ(t->selectionCount(), 1);
    int start = -1, end = -1;
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 9);
    EXPECT_EQ(a.selection_start(), line1);
    EXPECT_EQ(a.selection_end(), line1 + 11);
    EXPECT_EQ(a.caret(), line1 + 11);
    t->removeSelection(0);
    EXPECT_EQ(t->selectionCount(), 0);
    // With nothing selected, an added selection becomes number 0, so it can be read back by the
    // same index.
    t->addSelection(15, 18);
    t->selection(0, &start, &end);
    EXPECT_EQ(t->text(start, end), "end");
}

TEST(AccessibleText, CharacterRectsAndPointsAgree) {
    EditorFixture f;
    show_text(f, sample);
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    // Every character start but the line ends, which have no ink to point at.
    for (int offset : {0, 1, 3, 4, 5, 6, 7, 9, 12, 15, 16, 17}) {
        SCOPED_TRACE(offset);
        // Both calls work in screen coordinates, so the centre of one answer can be fed straight
        // into the other. Offset 8 is left out of the list as well, being the second half of the
        // pair at 7.
        const QRect r = t->characterRect(offset);
        ASSERT_TRUE(r.isValid());
        EXPECT_GT(r.width(), 0);
        EXPECT_EQ(t->offsetAtPoint(r.center()), offset);
    }
    // Offset 18 is a valid caret place but has no character, so its rectangle is null.
    EXPECT_EQ(t->characterRect(18), QRect());
    // Far below the text: no character.
    const QPoint below = f.area().viewport()->mapToGlobal(QPoint(5, 800));
    EXPECT_EQ(t->offsetAtPoint(below), -1);
}

TEST(AccessibleText, ScrollsASubstringIntoView) {
    EditorFixture f;
    std::string many;
    for (int i = 0; i < 500; ++i) many += "line " + std::to_string(i) + "\n";
    show_text(f, many);
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    const int offset = static_cast<int>(f.area().line_start(400));  // ASCII: bytes are units
    t->scrollToSubstring(offset, offset + 8);
    f.settle();
    const Pos first = f.area().first_visible_line();
    EXPECT_LE(first, 400);
    EXPECT_GT(first + f.area().lines_on_screen(), 400);
}

// Each row edits the sample through the interface and takes the edit back with one undo. That
// makes a replacement, which both removes and inserts, count as a single step, and it also
// restores the text the next row's offsets rely on.
TEST(AccessibleText, EditsAsUndoSteps) {
    EditorFixture f;
    show_text(f, sample);
    TextArea& a = f.area();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(a.widget());
    ASSERT_NE(iface, nullptr);
    QAccessibleEditableTextInterface* e = iface->editableTextInterface();
    ASSERT_NE(e, nullptr);
    QAccessibleTextInterface* t = iface->textInterface();
    // The action captures the interface pointer, and its offsets refer to the unedited sample. For
    // example, replacing 1 to 4 removes "b", the LF and "ж", which joins the first two lines into
    // "a-ук".
    struct Edit {
        const char* name;
        std::function<void()> act;
        const char* text;
    };
    const Edit edits[] = {
        {"insert before a pair", [&] { e->insertText(7, "Ж"); }, "ab\nжук Ж😀x\r\n😀\nend"},
        {"delete a pair", [&] { e->deleteText(12, 14); }, "ab\nжук 😀x\r\n\nend"},
        {"replace a word", [&] { e->replaceText(3, 6, "кот"); }, "ab\nкот 😀x\r\n😀\nend"},
        {"replace across lines", [&] { e->replaceText(1, 4, "-"); }, "a-ук 😀x\r\n😀\nend"},
        {"insert at the end", [&] { e->insertText(18, "\n"); }, "ab\nжук 😀x\r\n😀\nend\n"},
    };
    for (const Edit& c : edits) {
        SCOPED_TRACE(c.name);
        c.act();
        f.settle();
        EXPECT_EQ(t->text(0, -1), QString::fromUtf8(c.text));
        // The bytes in the area are checked apart from the interface's answer, so a wrong
        // conversion on the way in can't be hidden by the same error on the way out.
        EXPECT_EQ(a.text(), std::string(QString::fromUtf8(c.text).toUtf8()));
        a.undo();
        EXPECT_EQ(a.text(), sample);
    }
}

TEST(AccessibleText, NoEditWhileAFileIsReadOrWritten) {
    EditorFixture f;
    show_text(f, "abc");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.area().widget());
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->editableTextInterface(), nullptr);
    // A long load, in step with the event loop: it runs until the test lets the loop run.
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    {
        // The inner scope closes the file, and so flushes it, before the program opens it by its
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each write is 16 bytes, so the file comes to 6 MiB.
        for (int i = 0; i < (6 << 20) / 16; ++i) file.write("def line():  # \n");
    }
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    f.app().open_file_by_path(path);
    // If the load had already finished, the refusal below would be tested against nothing, so the
    // test stops here unless work is still going on.
    ASSERT_TRUE(SkerrinInternals::working(f.app()));
    // The edit is dropped without any sign to the caller, and the interface itself stays
    // available. The old text "abc" is still shown at this point.
    iface->editableTextInterface()->insertText(0, "x");
    EXPECT_EQ(f.area().text(), "abc");
    f.finish_work();
    iface = QAccessible::queryAccessibleInterface(f.area().widget());
    iface->editableTextInterface()->insertText(0, "x");
    // The same call now goes through, into the loaded file, which begins with "def". Comparing
    // four bytes also keeps a failure from printing megabytes.
    EXPECT_EQ(f.area().text().substr(0, 4), "xdef");
}

TEST(AccessibleText, EditsAreRefusedWhileTheProgramSaysNo) {
    QWidget parent;
    TextArea area(&parent);
    bool may_edit = false;
    // The condition is captured by reference and flipped later without installing again, so it has
    // to be asked at each edit; an answer remembered from installation would fail the last check.
    install_editor_accessibility(area, [&] { return may_edit; });
    // The condition guards edits made through the accessibility interface only: this one goes
    // straight to the area and is accepted while may_edit is still false.
    area.add_text("abc");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area.widget());
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->editableTextInterface(), nullptr);
    iface->editableTextInterface()->insertText(0, "x");
    iface->editableTextInterface()->deleteText(0, 1);
    EXPECT_EQ(area.text(), "abc");
    may_edit = true;
    iface->editableTextInterface()->insertText(0, "x");
    EXPECT_EQ(area.text(), "xabc");
}

// The events sent to Qt, as a platform bridge hears them.
struct Heard {
    QAccessible::Event type;
    // For a selection event this holds its start, and `end` below holds its end; both are -1 once
    // the selection is gone.
    int position;  // the change's or the caret's
    QString text;  // inserted or removed
    int end = -1;  // a selection's
};
// The handler finds its record through these two globals, which Listening sets, so only one
// Listening may be alive at a time: a second would take over the record, and the end of either
// would stop both.
std::vector<Heard>* heard = nullptr;
QObject* heard_from = nullptr;

// Copies what the tests compare out of each event of the one watched widget. Events of other
// objects are dropped, as is everything while no record is set.
void listen(QAccessibleEvent& ev) {
    QAccessibleEvent* event = &ev;
    if (!heard || event->object() != heard_from) return;
    // The type decides which subclass the event is, and that is what makes the static casts below
    // valid.
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            heard->push_back({e->type(), e->changePosition(), e->textInserted()});
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            heard->push_back({e->type(), e->changePosition(), e->textRemoved()});
            break;
        }
        case QAccessible::TextCaretMoved: {
            auto* e = static_cast<QAccessibleTextCursorEvent*>(event);
            heard->push_back({e->type(), e->cursorPosition(), {}});
            break;
        }
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            heard->push_back({e->type(), e->selectionStart(), {}, e->selectionEnd()});
            break;
        }
        // Other kinds of event aren't recorded, so the expected lists in the tests say nothing
        // about them.
        default:
            break;
    }
}

// Switches listening on for its own lifetime. It should be created after the text is shown, or the
// events of that setup would end up in the first record, and after the fixture, so that it is
// destroyed before the widget it watches.
class Listening {
  public:
    explicit Listening(EditorFixture& f) {
        QAccessible::setActive(true);
        heard = &events;
        heard_from = f.area().widget();
        // The handler goes in last, once the record and the widget are set; the destructor takes
        // it out first, before the record it writes to is cleared.
        listen_to_editor_accessibility(listen);
    }
    ~Listening() {
        listen_to_editor_accessibility({});
        heard = nullptr;
        QAccessible::setActive(false);
    }
    // Hands over what was heard so far and leaves the vector empty but in place, so the global
    // pointer to it stays valid and the next call returns only newer events.
    std::vector<Heard> take() { return std::exchange(events, {}); }
    std::vector<Heard> events;
};

// Turns a record into one line that can be compared and read in a failure: an insertion of "й" at
// 6 followed by the caret at 7 becomes `insert 6 "й"; caret 7; `. The order of events is thus part
// of each check, and a cleared selection reads "selection -1--1; ".
std::string describe(const std::vector<Heard>& events) {
    std::string out;
    for (const Heard& h : events) {
        switch (h.type) {
            case QAccessible::TextInserted:
                out += "insert " + std::to_string(h.position) + " \"" + h.text.toStdString() + "\"";
                break;
            case QAccessible::TextRemoved:
                out += "remove " + std::to_string(h.position) + " \"" + h.text.toStdString() + "\"";
                break;
            case QAccessible::TextCaretMoved:
                out += "caret " + std::to_string(h.position);
                break;
            case QAccessible::TextSelectionChanged:
                out += "selection " + std::to_string(h.position) + "-" + std::to_string(h.end);
                break;
            default:
                out += "?";
        }
        out += "; ";
    }
    return out;
}

TEST(AccessibleTextEvents, TypingAndDeleting) {
    EditorFixture f;
    show_text(f, "ab\n\xD0\xB6\xD1\x83\xD0\xBA");  // "ab\nжук": 6 code units
    // Done before listening begins, so that this move isn't reported as the first step's caret
    // event.
    f.area().move_caret_and_show(f.area().length());
    f.settle();
    Listening listening(f);
    QWidget* target = f.area().widget();
    // The key code is left unknown, so the text alone says what is typed and letters of any
    // alphabet can be sent.
    const auto press = [&](const QString& text) {
        QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, text, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, text,
                            Qt::NoModifier);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* events;
    };
    // The steps build on one another, so their order matters. After Enter the text is 8 units long
    // up to the caret; Control+Home and Delete leave "b" on the first line, Shift+End selects it
    // and "Ы" replaces it, so the last arrow key steps over the line end from 1 to 2. Delete
    // itself moves no caret and reports none.
    const Step steps[] = {
        {"a cyrillic letter typed", [&] { press("й"); }, "insert 6 \"й\"; caret 7; "},
        // The component takes no key whose text is a surrogate pair: an emoji comes from an
        // input method.
        {"an emoji from the input method",
         [&] {
             QInputMethodEvent commit;
             commit.setCommitString(emoji);
             // The event lives on the stack, so it must be delivered at once by sendEvent; a
             // posted event would be owned and deleted by Qt.
             QCoreApplication::sendEvent(target, &commit);
         },
         "insert 7 \"😀\"; caret 9; "},
        {"Backspace over the emoji", [&] { f.key(Qt::Key_Backspace); },
         "remove 7 \"😀\"; caret 7; "},
        {"Enter", [&] { f.key(Qt::Key_Return); }, "insert 7 \"\n\"; caret 8; "},
        {"Control+Home", [&] { f.key(Qt::Key_Home, Qt::ControlModifier); }, "caret 0; "},
        {"Delete at the start", [&] { f.key(Qt::Key_Delete); }, "remove 0 \"a\"; "},
        {"Shift+End selects", [&] { f.key(Qt::Key_End, Qt::ShiftModifier); },
         "caret 1; selection 0-1; "},
        // The caret stands where it stood, in code units: no caret event.
        {"typing over the selection", [&] { press("Ы"); },
         "remove 0 \"b\"; insert 0 \"Ы\"; selection -1--1; "},
        {"an arrow key alone", [&] { f.key(Qt::Key_Right); }, "caret 2; "},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        f.settle();
        // Taking the record empties it, so an event that arrived after this point would be counted
        // against the next step.
        EXPECT_EQ(describe(listening.take()), s.events);
    }
}

TEST(AccessibleTextEvents, NothingIsCountedWithoutAClient) {
    EditorFixture f;
    show_text(f, "ab\ncd");
    // Qt's own flag, which stays off offscreen; what counts here is what its observers hear.
    ASSERT_FALSE(QAccessible::isActive());
    f.area().move_caret_and_show(f.area().length());
    f.type("xyz");
    f.key(Qt::Key_Backspace);
    f.settle();
    // Moving the caret, typing and deleting have all happened by now, and none of them may make
    // the index while nobody listens.
    EXPECT_FALSE(f.area().keeps_utf16_index());
    // The first question makes the index.
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    // "ab\ncd" is 5 units, and of the typed "xyz" two letters remain after Backspace.
    EXPECT_EQ(t->characterCount(), 7);
    EXPECT_TRUE(f.area().keeps_utf16_index());
    // A client that comes and goes: the index goes with it.
    QAccessible::setActive(true);
    f.type("q");
    f.settle();
    EXPECT_TRUE(f.area().keeps_utf16_index());
    QAccessible::setActive(false);
    EXPECT_FALSE(f.area().keeps_utf16_index());
    f.type("r");
    f.settle();
    EXPECT_FALSE(f.area().keeps_utf16_index());
    // The interface obtained earlier must still answer correctly although the index it once used
    // has been dropped and the text changed since.
    EXPECT_EQ(t->text(0, -1),
              "ab\ncdxyq"
              "r");
}

}  // namespace

namespace {

TEST(AccessibleTextEvents, ALongEditIsToldByItsStart) {
    EditorFixture f;
    show_text(f, "ab");
    Listening listening(f);
    // A D-Bus message carries the text: 64 KiB of it at most, cut at a character.
    const std::string long_text = "ж" + std::string(200000, 'x');
    // The "a" is one byte, so byte 1 here is also unit 1 in the event.
    f.area().insert_text(1, long_text);
    f.settle();
    f.area().delete_range(0, f.area().length());
    f.settle();
    const std::vector<Heard> events = listening.take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].type, QAccessible::TextInserted);
    EXPECT_EQ(events[0].position, 1);
    // The limit counts bytes, the size units: "ж" takes 2 of the 65536 bytes, which leaves 65534
    // for x, so 65535 units in all.
    EXPECT_EQ(events[0].text.size(), 1 + 65536 - 2);
    EXPECT_TRUE(events[0].text.startsWith(QString::fromUtf8("жxx")));
    // Searched for and not taken by index, because caret or selection events may stand between the
    // insertion and the removal.
    const auto removed = std::find_if(events.begin(), events.end(), [](const Heard& h) {
        return h.type == QAccessible::TextRemoved;
    });
    ASSERT_NE(removed, events.end());
    EXPECT_EQ(removed->position, 0);
    EXPECT_EQ(removed->text.size(), 65536 - 1);  // "a", "ж" of two bytes, then x
}

TEST(AccessibleText, OneRunOfNoAttributes) {
    EditorFixture f;
    show_text(f, sample);
    QAccessibleTextInterface* t = text_of(f);
    ASSERT_NE(t, nullptr);
    int start = -1, end = -1;
    // The whole text is reported as one run whatever offset inside it is asked about, so a reader
    // can skip from 0 to 18 in one go.
    EXPECT_EQ(t->attributes(5, &start, &end), QString());
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 18);
}

}  // namespace

namespace {

// Code units of the first `pos` bytes, by Qt's own decoder.
Pos reference_units(const std::string& text, Pos pos) {
    // `pos` must be at the start of a character or at the end: bytes cut inside one would decode
    // to replacement characters and give a wrong count.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(pos)).size();
}

TEST(AccessibleText, OffsetsAgreeWithQtAcrossRandomEdits) {
    // Conversions both ways between random edits: the line index and the last place converted
    // must both follow every edit, before it and after it.
    QWidget parent;
    TextArea area(&parent);
    // A fixed seed repeats the same edits on each run, so a failing round can be reproduced.
    std::mt19937 rng(2020);
    // The pieces vary the ratio of bytes to units: "ж" is 2 to 1, "€" 3 to 1 and the emoji 4 to 2.
    // A "\r" and a "\n" that come to stand side by side form a new pair, and later edits can split
    // it.
    const std::vector<std::string> pieces = {
        "a", "bc", " ", "\n", "ж", "€", "\xF0\x9F\x98\x80", "\r\n", "\r", "xyz\n"};
    area.add_text(random_text(rng, pieces, 300));
    for (int round = 0; round < 400; ++round) {
        const std::string text = area.text();
        const auto starts = [&] {
            std::vector<Pos> out;
            // Collects the places where a character starts, by leaving out UTF-8 continuation
            // bytes: of "ж", D0 B6, the second is skipped. The end of the text always counts, so
            // the list isn't empty even when the text is, and any_start always has something to
            // choose.
            for (std::size_t i = 0; i <= text.size(); ++i)
                if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                    out.push_back(static_cast<Pos>(i));
            return out;
        }();
        const auto any_start = [&] {
            return starts[std::uniform_int_distribution<std::size_t>(0, starts.size() - 1)(rng)];
        };
        // Several jumps per round, forwards and backwards, so that a conversion starting from the
        // last place converted is tried in both directions.
        for (int q = 0; q < 4; ++q) {
            const Pos pos = any_start();
            const Pos units = reference_units(text, pos);
            ASSERT_EQ(area.utf16_from_position(pos), units) << "round " << round << " at " << pos;
            ASSERT_EQ(area.position_from_utf16(units), pos) << "round " << round;
        }
        ASSERT_EQ(area.utf16_length(), reference_units(text, static_cast<Pos>(text.size())));
        const Pos at = any_start();
        if (random_int(rng, 0, 2) == 0 && at < static_cast<Pos>(text.size())) {
            Pos end = at;
            // The end moves on by whole characters and stops at the end of the text, so a deletion
            // never leaves part of a character behind.
            for (int k = random_int(rng, 1, 5); k > 0 && end < static_cast<Pos>(text.size()); --k)
                end = area.position_after(end);
            area.delete_range(at, end - at);
        } else {
            area.insert_text(at, random_text(rng, pieces, random_int(rng, 1, 4)));
        }
    }
}

}  // namespace

namespace {

struct LineEndEdit {
    const char* name;
    const char* text;
    bool insert;
    // An insertion ignores `length`, and a deletion ignores `bytes`. Both numbers are in bytes;
    // these texts are plain ASCII, so each byte is also one code unit.
    Pos at, length;  // length: bytes deleted
    const char* bytes;
};

TEST(AccessibleText, OffsetsFollowEditsAroundCrLf) {
    // Edits that cut a CR LF pair, make one or join a CR to an LF: the component's index of
    // code units went wrong by a line's width after some of them (the first three here).
    const LineEndEdit edits[] = {
        {"delete from the LF of a CRLF", "ab\r\ncd\nef", false, 3, 2, ""},
        {"insert between CR and LF", "ab\r\ncd\nef", true, 3, 0, "x"},
        {"insert an LF after a CR", "ab\rcd\nef", true, 3, 0, "\n"},
        {"delete what stands between a CR and an LF", "ab\rX\ncd", false, 3, 1, ""},
        {"insert a line end between CR and LF", "ab\r\ncd", true, 3, 0, "\n"},
        {"insert text ending in CR before an LF", "ab\ncd", true, 2, 0, "x\r"},
        {"delete the CR of a CRLF", "ab\r\ncd\nef", false, 2, 1, ""},
        {"delete to between CR and LF", "ab\r\ncd\nef", false, 1, 2, ""},
        {"delete a whole CRLF", "ab\r\ncd\nef", false, 2, 2, ""},
        {"insert a CRLF", "ab\ncd\nef", true, 1, 0, "\r\n"},
        {"delete across lines ended by CR", "ab\rcd\ref\ngh", false, 1, 6, ""},
    };
    for (const LineEndEdit& e : edits) {
        SCOPED_TRACE(e.name);
        // Every row gets an area of its own, so a wrong index left by one edit can't affect the
        // next row.
        QWidget parent;
        TextArea area(&parent);
        area.add_text(e.text);
        // Called for its effect only. Without it the index would first be made after the edit,
        // from the finished text, and its upkeep through the edit would go untested.
        area.utf16_length();  // the index made before the edit
        if (e.insert)
            area.insert_text(e.at, e.bytes);
        else
            area.delete_range(e.at, e.length);
        const std::string text = area.text();
        // Checks every line start, since a line with a wrong width shifts all those behind it. For
        // example, deleting 2 bytes at 3 from "ab\r\ncd\nef" leaves "ab\rd\nef", where the lone CR
        // now ends the first line and the second starts at 3.
        for (Pos line = 0; line < area.line_count(); ++line) {
            const Pos start = area.line_start(line);
            EXPECT_EQ(area.utf16_from_position(start), reference_units(text, start)) << line;
        }
        // The width of the last line shows in no line start, only in the total length.
        EXPECT_EQ(area.utf16_length(), reference_units(text, static_cast<Pos>(text.size())));
    }
}

}  // namespace

namespace {

TEST(AccessibleText, ADocumentKeepsItsIndexWhileAClientAsks) {
    // Undo over New (or an open) shows the document before it again: with a client active its
    // index of code units is still there, not counted again (about 2 s for 1 GB).
    EditorFixture f;
    show_text(f, "ab\ncd");
    QAccessible::setActive(true);
    ASSERT_NE(text_of(f), nullptr);
    EXPECT_EQ(text_of(f)->characterCount(), 5);
    // Kept to tell later which document is on show; the text alone wouldn't prove that the same
    // one came back.
    const TextArea::Document first = f.area().document();
    f.app().new_file();
    f.settle();
    ASSERT_NE(f.area().document(), first);
    f.app().undo_action();
    f.settle();
    ASSERT_EQ(f.area().document(), first);
    // Has to come before the next question, because asking for the character count would itself
    // make a missing index.
    EXPECT_TRUE(f.area().keeps_utf16_index());
    EXPECT_EQ(text_of(f)->characterCount(), 5);
    // Without a client, a document shown lets its index go.
    f.app().redo_action();
    f.settle();
    // The client goes while the other document is on show, so the first one must lose its index
    // when it is shown again, not at this call.
    QAccessible::setActive(false);
    f.app().undo_action();
    f.settle();
    ASSERT_EQ(f.area().document(), first);
    EXPECT_FALSE(f.area().keeps_utf16_index());
}

TEST(AccessibleText, AnOpenWithAClientListeningMakesTheIndexOnItsWorker) {
    // The first question after an open would make the index of code units on the event thread
    // (0.2 s per 100 MB): with a client listening when the open begins, the load's worker has
    // made it by the time the document is shown, and the answers count in it.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 9 code units: "ab\n" is 3, "ж" 1, the emoji 2, the LF 1 and "cd" 2. The two non-ASCII
        // characters are therefore 3 to 6.
        file.write("ab\n\xD0\xB6\xF0\x9F\x98\x80\ncd");
    }
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "a client listens" : "no client");
        EditorFixture f;
        // Set before the file is opened, since what counts is whether a client listens when the
        // load begins.
        QAccessible::setActive(listening);
        // Asked the moment the document is shown, before any question or caret report.
        auto& watch = f.area().accessibility_watch;
        bool indexed_when_shown = false;
        // Wraps the callback already installed: `shown` takes a copy of it before the assignment
        // replaces it, and the wrapper calls it afterwards, so the program still learns that the
        // document is shown.
        watch.document_shown = [&, shown = watch.document_shown] {
            indexed_when_shown = f.area().keeps_utf16_index();
            shown();
        };
        f.app().open_file_by_path(path);
        SkerrinInternals::wait_for_work(f.app());
        f.settle();
        EXPECT_EQ(indexed_when_shown, listening);
        EXPECT_EQ(f.area().keeps_utf16_index(), listening);
        if (listening) {
            // Asked only in the listening round, and only after both checks, as a question makes
            // the index by itself.
            ASSERT_NE(text_of(f), nullptr);
            EXPECT_EQ(text_of(f)->characterCount(), 9);
            EXPECT_EQ(text_of(f)->text(3, 6), QString::fromUtf8("\xD0\xB6\xF0\x9F\x98\x80"));
        }
        // The active state is shared by the whole process, so it is switched off again before the
        // next round or test.
        QAccessible::setActive(false);
    }
}

}  // namespace
