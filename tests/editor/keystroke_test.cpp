// One typed key is one round of work: the press changes the text, colours it, renumbers the
// gutter and recounts the status figures before anything is painted, so the window is painted
// and flushed once, already in its final state, and the release finds nothing left to do.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <algorithm>
#include <map>

#include "app/skerrin.h"
#include "core/appearance/highlight_scan.h"
#include "core/editor/text_stats.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

// Counts, through an application-wide filter, the paint events each widget gets and the rounds
// in which the window's backing store is painted and flushed: an update request delivered to
// the window during which at least one widget is painted.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* window) : window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int flushes = 0;
    void reset() {
        deliveries.clear();
        flushes = 0;
    }
    // The times the widget painted itself. The editing area's event handler delivers each paint
    // event to the component again from its filter (and once more when what it showed needs
    // colouring), so one event reaching the viewport n > 1 times was painted n - 1 times.
    int of(QObject* widget) const {
        int n = 0;
        for (const auto& [key, count] : deliveries)
            if (key.first == widget) n += count > 1 ? count - 1 : count;
        return n;
    }
    int total() const {
        int n = 0;
        for (const auto& [_, count] : deliveries) n += count > 1 ? count - 1 : count;
        return n;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++deliveries[{watched, round_serial}];
            painted_in_round = true;
        } else if (event->type() == QEvent::UpdateRequest && watched == window && !inside) {
            // The request is handled after the filters: deliver it here and look at what it
            // painted once it is done.
            inside = true;
            ++round_serial;
            painted_in_round = false;
            QCoreApplication::sendEvent(watched, event);
            inside = false;
            if (painted_in_round) ++flushes;
            return true;
        }
        return false;
    }

  public:
    QWidget* window;
    bool inside = false;

  public:
    // Paint deliveries by widget and update round (one event per widget and round).
    std::map<std::pair<QObject*, int>, int> deliveries;
    int round_serial = 0;
    bool painted_in_round = false;
};

// The document of a case: `lines_around` lines of code and comments before and after the
// case's own lines, so that the view holds lines below the change.
std::string code_lines(int count) {
    static const char* const samples[] = {
        "def handle(request, value=None):", "    for item in items:  # walk them",
        "        if item is None: return False", "    print('строка', value)  # вывод",
        "class Reader(object):  pass"};
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(samples[i % 5]) + "\n";
    return out;
}

// The display style of every byte, from a pass over the whole document.
std::vector<int> reference_marks(const std::string& text) {
    std::vector<int> marks(text.size(), highlight_scan::style_default);
    for (const auto& span : highlight_scan::reference_scan(text))
        for (std::size_t i = span.begin; i < span.end; ++i)
            if (span.kind == highlight_scan::Kind::comment)
                marks[i] = highlight_scan::style_comment;
            else if (marks[i] != highlight_scan::style_comment)
                marks[i] = highlight_scan::style_keyword;
    return marks;
}

// The status text as a count of the whole document gives it.
QString reference_status(TextArea& area) {
    const std::string text = area.text();
    const Pos caret = area.caret();
    const auto line_start = text.rfind('\n', caret == 0 ? std::string::npos : caret - 1);
    const std::size_t from = line_start == std::string::npos || caret == 0 ? 0 : line_start + 1;
    const Pos line = std::count(text.begin(), text.begin() + caret, '\n') + 1;
    const auto column =
        text_stats::count_text(std::string_view(text).substr(from, caret - from), true);
    const auto all = text_stats::count_text(text, true);
    return QStringLiteral("Стр: %1 | Кол: %2 | Слов: %3 | Символов: %4")
        .arg(line)
        .arg(column.characters)
        .arg(all.word_starts)
        .arg(all.characters);
}

}  // namespace

struct KeystrokeCase {
    const char* name;
    int lines_around;
    const char* lines;  // the case's own lines; the caret stands at '|'
    Qt::Key key;
    const char* text;  // what the key types
    bool renumbers;    // the gutter's rows change
};

class KeystrokePaints : public ::testing::TestWithParam<KeystrokeCase> {};

// Each key of the case typed three times at the same place: at every press the window is
// painted once, with the colours, the gutter and the status figures that a whole-document
// computation gives, and the release paints nothing.
TEST_P(KeystrokePaints, OnePaintAndOneFlushPerKey) {
    const KeystrokeCase& c = GetParam();
    EditorFixture f;
    std::string doc = code_lines(c.lines_around) + c.lines;
    const auto bar = doc.find('|');
    doc.erase(bar, 1);
    doc += code_lines(c.lines_around);
    f.area().add_text(doc);
    f.area().move_caret_and_show(Pos(bar));
    f.area().set_first_visible_line(std::max(0, c.lines_around - 5));
    f.settle();
    QWidget* viewport = f.area().viewport();
    QWidget* gutter = f.app().line_numbers;
    QLabel* label = f.app().status_label;
    PaintCounter counter(&f.window());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        counter.reset();
        const auto rows_before = f.app().line_numbers->rows();
        QTest::sendKeyEvent(QTest::KeyAction::Press, f.area().widget(), c.key,
                            QString::fromUtf8(c.text), Qt::NoModifier);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(counter.of(viewport), 1);
        EXPECT_EQ(counter.of(gutter), c.renumbers ? 1 : 0);
        EXPECT_EQ(counter.of(label), 1);
        EXPECT_EQ(counter.flushes, 1);
        EXPECT_EQ(f.app().line_numbers->rows() != rows_before, c.renumbers);
        EXPECT_EQ(label->text(), reference_status(f.area()));
        // What was painted: the marks of every line on screen as a pass over the whole text.
        const std::string text = f.area().text();
        const auto expected = reference_marks(text);
        const Pos first = f.area().doc_line_from_visible(f.area().first_visible_line());
        const Pos last = std::min(f.area().line_count() - 1, first + f.area().lines_on_screen());
        for (Pos pos = f.area().line_start(first); pos < f.area().line_end(last); ++pos)
            ASSERT_EQ(f.area().mark_at(pos), expected[std::size_t(pos)]) << "byte " << pos;

        counter.reset();
        QTest::sendKeyEvent(QTest::KeyAction::Release, f.area().widget(), c.key,
                            QString::fromUtf8(c.text), Qt::NoModifier);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(counter.total(), 0) << "the release repainted";
        EXPECT_EQ(counter.flushes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeystrokePaints,
    ::testing::Values(
        KeystrokeCase{"letter_mid_line", 40, "value = comp|ute(a)\n", Qt::Key_A, "a", false},
        KeystrokeCase{"letter_ends_keyword", 20, "if a:\n    retur| b\n", Qt::Key_N, "n", false},
        KeystrokeCase{"hash_starts_comment", 20, "value = 2 | if x else 3\n", Qt::Key_NumberSign,
                      "#", false},
        KeystrokeCase{"letter_at_end", 0, "import os\nprint(os)\n|", Qt::Key_Z, "z", false},
        KeystrokeCase{"enter_mid_document", 40, "a = 1\nb = 2|\nc = 3\n", Qt::Key_Return, "\r",
                      false},
        KeystrokeCase{"enter_adds_a_row", 0, "a = 1\nb = 2|\nc = 3\n", Qt::Key_Return, "\r", true},
        KeystrokeCase{"backspace", 20, "def f():\n    pass|\n", Qt::Key_Backspace, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A document loaded by appending leaves the buffer's gap at its end; the first key typed far
// from there would move megabytes before it could be painted. Once the window is idle the gap
// stands at the caret, and the text is as it was.
TEST(Keystroke, TheGapFollowsTheCaretOnceIdle) {
    EditorFixture f;
    const std::string doc = code_lines(200000);  // about 3.6 MB
    f.area().add_text(doc);
    f.settle();
    const Pos length = f.area().length();
    ASSERT_EQ(f.area().gap_position(), length);
    // Each row moves the caret from where the previous one left it.
    struct Place {
        const char* name;
        Pos caret;
        bool moves;  // a gap within a megabyte of the caret stays where it is
    };
    for (const Place& p :
         {Place{"start", 0, true}, Place{"end", length, true},
          Place{"quarter", length / 4 + 3, true}, Place{"three_quarters", 3 * length / 4, true},
          Place{"near", 3 * length / 4 - 500000, false}}) {
        SCOPED_TRACE(p.name);
        const Pos gap_before = f.area().gap_position();
        f.area().move_caret_and_show(p.caret);
        if (p.moves) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.area().gap_position() == p.caret; }, 2000))
                << "gap at " << f.area().gap_position() << ", caret at " << p.caret;
        } else {
            QTest::qWait(300);
            EXPECT_EQ(f.area().gap_position(), gap_before);
        }
        EXPECT_EQ(f.area().text(), doc);
    }
    // Typed there, the key moves no more than its own line (the colouring reads the line).
    f.area().move_caret_and_show(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.area().gap_position() == 1000; }, 2000));
    f.type("x");
    EXPECT_GE(f.area().gap_position(), f.area().line_start(f.area().line_from_position(1000)));
    EXPECT_LE(f.area().gap_position(), Pos(1001));
    EXPECT_EQ(f.area().text(), doc.substr(0, 1000) + "x" + doc.substr(1000));
}
