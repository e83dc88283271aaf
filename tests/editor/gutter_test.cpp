// The gutter: which numbers stand on which rows, at every moment.
#include "editor/gutter.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>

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

TEST(Gutter, EmptyDocumentShowsOne) {
    EditorFixture f;
    EXPECT_EQ(numbers(*f.app().line_numbers), std::vector<std::int64_t>{1});
}

TEST(Gutter, AFinalLineBreakHasItsOwnNumber) {
    EditorFixture f;
    f.type("a\n");
    EXPECT_EQ(numbers(*f.app().line_numbers), (std::vector<std::int64_t>{1, 2}));
}

TEST(Gutter, EnterAtTheEndOfNineLinesShowsTen) {
    EditorFixture f;
    f.area().add_text(lines(9));
    f.key(Qt::Key_Return);
    const auto n = numbers(*f.app().line_numbers);
    ASSERT_EQ(n.size(), 10u);
    EXPECT_EQ(n.back(), 10);
}

TEST(Gutter, WidthIsFourZeroesAndTheMargins) {
    EditorFixture f;
    const Gutter& g = *f.app().line_numbers;
    EXPECT_EQ(g.width(), 4 * QFontMetrics(g.font()).horizontalAdvance('0') + 8);
    EXPECT_EQ(g.font().family(), f.app().font_family);
    EXPECT_EQ(g.font().pointSize(), 12);
    f.area().add_text(lines(123456));
    f.settle();
    EXPECT_EQ(g.width(), 4 * QFontMetrics(g.font()).horizontalAdvance('0') + 8);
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
    f.area().set_caret(0);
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

TEST(Gutter, WrappedLinesNumberOnlyTheirFirstRow) {
    EditorFixture f;
    f.area().set_wrap(true);
    f.area().add_text("short\n" + std::string(3000, 'x') + "\nafter");
    f.area().set_caret(0);
    f.area().set_first_visible_line(0);
    f.settle();
    const auto rows = f.app().line_numbers->rows();
    ASSERT_GE(rows.size(), 3u);
    const int height = f.area().text_height();
    EXPECT_EQ(rows[0], (Gutter::Row{0, 1}));
    EXPECT_EQ(rows[1], (Gutter::Row{height, 2}));
    // Line 3 stands on the row after all of line 2's wrapped rows.
    const Pos line3_row = f.area().visible_from_doc_line(2);
    ASSERT_GT(line3_row, 2);
    EXPECT_EQ(rows[2], (Gutter::Row{int(line3_row) * height, 3}));
}

}  // namespace
