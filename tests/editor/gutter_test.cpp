// The gutter: which numbers stand on which rows, at every moment.
#include "editor/gutter.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

std::vector<std::int64_t> numbers(const Gutter& g) {
    std::vector<std::int64_t> out;
    for (const auto& r : g.rows()) out.push_back(r.number);
    return out;
}

std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}

// What the document holds before typing, what is typed at its end, and the last number shown
// (the rows show 1 to it).
struct NumbersCase {
    const char* name;
    int preset_lines;  // 0: empty
    QString typed;
    std::int64_t last;
};

class NumbersTable : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(NumbersTable, ShowsOneToTheLineCount) {
    EditorFixture f;
    if (GetParam().preset_lines > 0) f.area().add_text(lines(GetParam().preset_lines));
    f.type(GetParam().typed);
    f.settle();
    std::vector<std::int64_t> expected;
    for (std::int64_t n = 1; n <= GetParam().last; ++n) expected.push_back(n);
    EXPECT_EQ(numbers(*f.app().line_numbers), expected);
}

INSTANTIATE_TEST_SUITE_P(Documents, NumbersTable,
                         ::testing::Values(NumbersCase{"empty", 0, "", 1},
                                           NumbersCase{"final_line_break", 0, "a\n", 2},
                                           NumbersCase{"enter_after_nine_lines", 9, "\n", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gutter is 4 digits wide, or as many as the line count has, and follows it both ways.
struct WidthCase {
    int lines;
    int digits;
};

TEST(Gutter, WidthFollowsTheDigitsOfTheLineCount) {
    EditorFixture f;
    const Gutter& g = *f.app().line_numbers;
    EXPECT_EQ(g.font().family(), f.app().font_family);
    EXPECT_EQ(g.font().pointSize(), 12);
    const int zero = QFontMetrics(g.font()).horizontalAdvance('0');
    const WidthCase cases[] = {{1, 4}, {9999, 4}, {10000, 5}, {123456, 6}, {99999, 5}, {12, 4}};
    for (const WidthCase& c : cases) {
        f.area().clear_all();
        f.area().add_text(lines(c.lines));
        f.settle();
        ASSERT_EQ(f.area().line_count(), c.lines);
        EXPECT_EQ(g.width(), c.digits * zero + 2 * Gutter::margin) << c.lines << " lines";
        // Every number on screen, the last line's included, is drawn whole inside the margins.
        f.area().set_first_visible_line(c.lines);
        f.settle();
        const auto rows = g.rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().number, c.lines);
        for (const auto& r : rows)
            EXPECT_LE(QFontMetrics(g.font()).horizontalAdvance(QString::number(r.number)),
                      g.width() - 2 * Gutter::margin)
                << r.number;
    }
}

TEST(Gutter, TypingPastALineCountOfAPowerOfTenWidensAtOnce) {
    EditorFixture f;
    f.area().add_text(lines(9999));
    f.settle();
    const int four = f.app().line_numbers->width();
    f.key(Qt::Key_Return);
    EXPECT_GT(f.app().line_numbers->width(), four);
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.app().line_numbers->width(), four);
}

TEST(Gutter, RowsStandBesideTheirLinesAfterTheAreaScrollsByItself) {
    EditorFixture f;
    f.area().add_text(lines(500));
    f.key(Qt::Key_End, Qt::ControlModifier);  // the area scrolls to bring the caret into view
    f.settle();
    const Pos first = f.area().first_visible_line();
    ASSERT_GT(first, 0);
    const auto rows = f.app().line_numbers->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().number, first + 1);
    // Each row's y is where the editing area draws that line.
    const int height = f.area().text_height();
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].y, int(i) * height);
    // Cursor keys scroll the area; the gutter follows at once.
    for (int i = 0; i < 80; ++i) f.key(Qt::Key_Up);
    f.settle();
    EXPECT_EQ(f.app().line_numbers->rows().front().number, f.area().first_visible_line() + 1);
}

TEST(Gutter, ScrollBarAndWheelMoveBoth) {
    EditorFixture f;
    f.area().add_text(lines(500));
    f.area().move_caret_and_show(0);
    f.area().set_first_visible_line(0);
    f.settle();
    f.app().scrollbar_y->triggerAction(QAbstractSlider::SliderPageStepAdd);
    f.settle();
    ASSERT_GT(f.area().first_visible_line(), 0);
    EXPECT_EQ(f.app().line_numbers->rows().front().number, f.area().first_visible_line() + 1);
    const Pos before = f.area().first_visible_line();
    QWheelEvent wheel(QPointF(100, 100), f.area().viewport()->mapToGlobal(QPointF(100, 100)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(f.area().viewport(), &wheel);
    f.settle();
    EXPECT_GT(f.area().first_visible_line(), before);
    EXPECT_EQ(f.app().line_numbers->rows().front().number, f.area().first_visible_line() + 1);
}

TEST(Gutter, AWheelTurnOverTheGutterScrollsTheText) {
    EditorFixture f;
    f.area().add_text(lines(500));
    f.area().move_caret_and_show(0);
    f.area().set_first_visible_line(0);
    f.settle();
    Gutter& g = *f.app().line_numbers;
    const QPointF at(g.width() / 2, g.height() / 2);
    QWheelEvent wheel(at, g.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&g, &wheel);
    f.settle();
    EXPECT_GT(f.area().first_visible_line(), 0);
    EXPECT_EQ(g.rows().front().number, f.area().first_visible_line() + 1);
}

TEST(Gutter, WrappedLinesNumberOnlyTheirFirstRow) {
    EditorFixture f;
    f.area().set_wrap(true);
    f.settle();
    // A long line of three rows, sized from the view in whatever font stands in for the
    // editor font here.
    const int per_row = f.area().viewport()->width() / f.area().text_width("x");
    ASSERT_GT(per_row, 10);
    ASSERT_GE(f.area().lines_on_screen(), 6);
    f.area().add_text("short\n" + std::string(std::size_t(per_row) * 5 / 2, 'x') + "\nafter");
    f.area().move_caret_and_show(0);
    f.area().set_first_visible_line(0);
    f.settle();
    const auto rows = f.app().line_numbers->rows();
    ASSERT_GE(rows.size(), 3u);
    const int height = f.area().text_height();
    EXPECT_EQ(rows[0], (Gutter::Row{0, 1}));
    EXPECT_EQ(rows[1], (Gutter::Row{height, 2}));
    // Line 3 stands on the row after all of line 2's wrapped rows.
    const Pos line3_row = f.area().visible_from_doc_line(2);
    ASSERT_EQ(line3_row, 4);
    EXPECT_EQ(rows[2], (Gutter::Row{int(line3_row) * height, 3}));
}

}  // namespace
