// The status bar and the statistics box on a real window.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <random>

#include "core/editor/text_stats.h"
#include "core/utf8.h"
#include "editor/change_tracker.h"
#include "editor/scintilla.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

TEST(StatusBar, StartsWithTheEmptyDocumentFigures) {
    EditorFixture f;
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0");
    const QLabel* label = f.app().status_label;
    EXPECT_EQ(label->font().family(), "Segoe UI");
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_EQ(label->contentsMargins(), QMargins(10, 2, 10, 2));
    EXPECT_EQ(f.app().status_bar->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(f.app().status_bar->lineWidth(), 1);
}

TEST(StatusBar, SetsNoMinimumWidthOnTheWindow) {
    EditorFixture f;
    QMainWindow& window = f.window();
    const QLabel* label = f.app().status_label;
    const int minimum = window.minimumSizeHint().width();
    // Long figures: the label asks for more room, the window's minimum stays.
    f.area().add_text(std::string(200000, 'x') + " y");
    f.settle();
    EXPECT_EQ(window.minimumSizeHint().width(), minimum);
    EXPECT_LT(minimum, label->sizeHint().width());
    // Narrower than the text: the window takes that width and the label's end is cut off.
    const int narrow = label->sizeHint().width() / 2;
    ASSERT_GT(narrow, minimum);
    window.resize(narrow, 300);
    f.settle();
    EXPECT_EQ(window.width(), narrow);
    EXPECT_LE(label->width(), narrow);
    // With room again, the label is as wide as its text.
    window.resize(label->sizeHint().width() + 100, 300);
    f.settle();
    EXPECT_EQ(label->width(), label->sizeHint().width());
}

// During a long load the status is refreshed between blocks, with the event loop only now and
// then: the label widens with its text at once, never one refresh late, so no digit is cut off.
TEST(StatusBar, WidensAtOnceWhenAFigureGainsADigit) {
    EditorFixture f;
    const QLabel* label = f.app().status_label;
    std::string text = "word";
    for (int digits = 1; digits < 7; ++digits) {
        f.area().add_text(text);
        f.app().update_status_bar();
        // No event processed in between: what is painted next is this geometry.
        EXPECT_GE(label->width(), label->sizeHint().width()) << f.status().toStdString();
        EXPECT_EQ(label->text(), f.status());
        text = std::string(text.size() * 10, 'w');
    }
}

struct TypedCase {
    const char* name;
    QString typed;
    QString status;
};

class TypedTable : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTable, ShowsTheCaretAndTheCounts) {
    EditorFixture f;
    f.type(GetParam().typed);
    EXPECT_EQ(f.status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Typing, TypedTable,
    ::testing::Values(
        TypedCase{"two_words", "hello world", "Стр: 1 | Кол: 11 | Слов: 2 | Символов: 11"},
        TypedCase{"two_lines", "ab\nc", "Стр: 2 | Кол: 1 | Слов: 2 | Символов: 4"},
        TypedCase{"final_break", "ab\nc\n", "Стр: 3 | Кол: 0 | Слов: 2 | Символов: 5"},
        TypedCase{"tab_counts_one_column", "a\tb", "Стр: 1 | Кол: 3 | Слов: 2 | Символов: 3"},
        TypedCase{"cyrillic", "привет мир", "Стр: 1 | Кол: 10 | Слов: 2 | Символов: 10"},
        TypedCase{"no_break_space", "a\u00A0b", "Стр: 1 | Кол: 3 | Слов: 2 | Символов: 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusBar, BackspaceJoiningWordsAndLines) {
    EditorFixture f;
    f.type("ab cd\nef");
    EXPECT_EQ(f.status(), "Стр: 2 | Кол: 2 | Слов: 3 | Символов: 8");
    f.key(Qt::Key_Home);
    f.key(Qt::Key_Backspace);  // joins "cd" and "ef"
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 5 | Слов: 2 | Символов: 7");
}

TEST(StatusBar, AClickShowsTheClickedPlaceAtOnce) {
    EditorFixture f;
    f.type("first line\nsecond");
    const int height = f.area().text_height();
    QTest::mouseClick(f.area().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, height / 2));
    // No settling: the click handler itself refreshed the bar.
    EXPECT_EQ(f.app().status_label->text(), "Стр: 1 | Кол: 0 | Слов: 3 | Символов: 17");
}

TEST(StatusBar, FollowsChangesMadeWithoutAKey) {
    // Text changed by a command (here straight through the editing area) shows at once, not at
    // the next key release.
    EditorFixture f;
    f.area().insert_text(0, "one two three");
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 0 | Слов: 3 | Символов: 13");
    f.area().move_caret_and_show(7);
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 7 | Слов: 3 | Символов: 13");
}

struct StatisticsCase {
    const char* name;
    QString typed;
    int lines, words, characters, without_spaces;
};

class StatisticsTable : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(StatisticsTable, ShowsTheSixLines) {
    const StatisticsCase& c = GetParam();
    EditorFixture f;
    f.type(c.typed);
    const QString before = f.status();
    f.app().show_statistics();
    ASSERT_EQ(f.prompts.informations.size(), 1);
    EXPECT_EQ(f.prompts.informations[0], QString("Статистика текста|Аналитика документа:\n"
                                                 "---------------------------------\n"
                                                 "Строк: %1\n"
                                                 "Свод: %2\n"
                                                 "Символов (с пробелами): %3\n"
                                                 "Символов (без пробелов): %4\n")
                                             .arg(c.lines)
                                             .arg(c.words)
                                             .arg(c.characters)
                                             .arg(c.without_spaces));
    // Nothing is refreshed or changed by it.
    EXPECT_EQ(f.app().status_label->text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StatisticsTable,
    ::testing::Values(StatisticsCase{"empty", "", 1, 0, 0, 0},
                      StatisticsCase{"tab_and_no_break_space", "ab cd\n\tx\u00A0y ", 2, 4, 11, 8},
                      StatisticsCase{"spaces_and_breaks_only", "  \n \n", 3, 0, 5, 0},
                      StatisticsCase{"cyrillic", "привет", 1, 1, 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The running totals against a whole-document count after every step of a long random edit
// sequence: insertions and deletions anywhere, multi-byte characters, tabs, every whitespace
// code point and line breaks, undo and redo.
TEST(ChangeTracker, EqualsAWholeDocumentCountAfterRandomEdits) {
    EditorFixture f(QStringList(), "dark", false);
    TextArea& area = f.area();
    ChangeTracker& tracker = SkerrinInternals::change_tracker(f.app());
    const std::vector<std::string> pieces = {"a",
                                             "bc",
                                             " ",
                                             "\n",
                                             "\t",
                                             "ж",
                                             "слово",
                                             "😀",
                                             "\xC2\x85",
                                             "\xC2\xA0",
                                             "\xE1\x9A\x80",
                                             "\xE2\x80\x80",
                                             "\xE2\x80\x8A",
                                             "\xE2\x80\xA8",
                                             "\xE2\x80\xA9",
                                             "\xE2\x80\xAF",
                                             "\xE2\x81\x9F",
                                             "\xE3\x80\x80",
                                             "\x1C",
                                             "\x1F",
                                             "\x0B",
                                             "#",
                                             "x y\nz",
                                             std::string("\0", 1)};
    std::mt19937 rng(1234);
    for (int step = 0; step < 3000; ++step) {
        const Pos length = area.length();
        const int action = std::uniform_int_distribution<int>(0, 9)(rng);
        if (action < 6 || length == 0) {
            const std::string text = random_text(rng, pieces, random_int(rng, 1, 4));
            // Insert only at character boundaries, as typing and pasting do.
            Pos at = std::uniform_int_distribution<Pos>(0, length)(rng);
            while (at > 0 && at < length && utf8::is_continuation(area.view(at, at + 1)[0])) --at;
            area.insert_text(at, text);
        } else if (action < 9) {
            Pos at = std::uniform_int_distribution<Pos>(0, length - 1)(rng);
            while (at > 0 && utf8::is_continuation(area.view(at, at + 1)[0])) --at;
            Pos end = at;
            const int chars = std::uniform_int_distribution<int>(1, 6)(rng);
            for (int i = 0; i < chars && end < length; ++i) end = area.position_after(end);
            area.delete_range(at, end - at);
        } else if (step % 2) {
            area.undo();
        } else {
            area.redo();
        }
        const auto expected = text_stats::count_document(area.text());
        ASSERT_EQ(tracker.characters(), expected.characters) << "step " << step;
        ASSERT_EQ(tracker.words(), expected.words) << "step " << step;
        ASSERT_EQ(area.line_count(), expected.lines) << "step " << step;
    }
}

// A recount with the buffer's gap inside a whitespace character: an insertion and a deletion
// at a byte inside it leave the gap there.
TEST(ChangeTracker, RecountsAcrossAGapInsideACharacter) {
    EditorFixture f(QStringList(), "dark", false);
    TextArea& area = f.area();
    ChangeTracker& tracker = SkerrinInternals::change_tracker(f.app());
    for (const std::string text : {"a\xC2\x85"
                                   "b",
                                   "a\xE3\x80\x80"
                                   "b",
                                   "a\xE2\x80\xA8"
                                   "b"}) {
        for (Pos inside = 2; inside < Pos(text.size()) - 1; ++inside) {
            area.clear_all();
            area.add_text(text);
            area.insert_text(inside, "x");
            area.delete_range(inside, 1);
            ASSERT_EQ(area.gap_position(), inside);
            tracker.recount();
            EXPECT_EQ(tracker.words(), 2) << text << " gap at " << inside;
            EXPECT_EQ(tracker.characters(), 3) << text << " gap at " << inside;
        }
    }
}

}  // namespace
