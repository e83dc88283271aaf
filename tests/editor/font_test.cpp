// The editor font, its size steps, word wrap and the tab stops.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "core/appearance/highlight_scan.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

// Checks that font family, size and word wrap reach both the editing area and the gutter, and that
// these commands change neither the document nor its colours. Each test builds a fixture that
// starts at Consolas, 12 points, without wrap, and the expected values in the tables count from
// there. State records what has to stay the same, while tab stops and wrapped rows are measured in
// pixels on the real widget, so those tests settle before reading positions.
const char* const families[] = {"Consolas", "Courier New", "Arial", "Segoe UI", "Times New Roman"};

// Font, size and wrap are left out on purpose, since the commands are meant to change them. The
// defaulted comparison needs each of the remaining members to match.
struct State {
    std::string text;
    Pos selection_start, selection_end, caret;
    bool can_undo, can_redo;
    std::vector<std::string> colours;
    bool operator==(const State&) const = default;
};

// All colours go into one list in a fixed order: the caret, the fore and back colours of two
// styles, three mark colours, then the mark number at each byte. For the 29 bytes of the test's
// text that is 1 + 4 + 3 + 29 = 37 entries. The marks must be up to date when this is called.
State state(EditorFixture& f) {
    TextArea& a = f.area();
    State s{a.text(),     a.selection_start(), a.selection_end(), a.caret(),
            a.can_undo(), a.can_redo(),        {a.caret_colour()}};
    for (int style : {TextArea::default_style, 0}) {
        s.colours.push_back(a.style_fore(style));
        s.colours.push_back(a.style_back(style));
    }
    for (int kind : {1, 2, 3}) s.colours.push_back(a.mark_colour(kind));
    for (Pos i = 0; i < a.length(); ++i) s.colours.push_back(std::to_string(a.mark_at(i)));
    return s;
}

// Holds the command and the complete font state expected after it, so a family change that reset
// the size, or the reverse, is caught as well.
struct FontCase {
    const char* name;
    std::function<void(Skerrin&)> command;
    QString family;
    int size;
    QString wrap;
};

class FontCommands : public ::testing::TestWithParam<FontCase> {};

// The state and the status are read while the text is still styled, and only then are the marker
// set and the styles erased. The two probe checks come before anything settles, so they see just
// what the command did itself.
TEST_P(FontCommands, SetTheFontOnBothAndTouchNothingElse) {
    const FontCase& c = GetParam();
    EditorFixture f;
    f.type("if x:\n    return 1  # one\nabc");
    f.area().select_keeping_view(2, 9);
    f.settle();
    const State before = state(f);
    const QString status = f.status();
    f.app().status_label->setText("probe");
    f.area().set_styles(0, {});  // a highlighting pass would style the lines on screen again
    c.command(f.app());
    EXPECT_EQ(f.area().end_styled(), 0);
    EXPECT_EQ(f.app().status_label->text(), "probe");
    EXPECT_EQ(f.app().font_family, c.family);
    EXPECT_EQ(f.app().font_size, c.size);
    EXPECT_EQ(f.app().word_wrap, c.wrap);
    for (int style : {TextArea::default_style, 0, 1, 2, 3})
        EXPECT_EQ(f.area().style_font(style), c.family.toStdString());
    for (int style : {0, 1, 2, 3}) EXPECT_EQ(f.area().style_size(style), c.size);
    EXPECT_EQ(f.area().style_size(TextArea::default_style), c.size);
    const Gutter& gutter = *f.app().line_numbers;
    EXPECT_EQ(gutter.font().family(), c.family);
    EXPECT_EQ(gutter.font().pointSize(), c.size);
    // The gutter's width is the one its font gives.
    const int width = gutter.width();
    // Setting the same font again makes the gutter work out its width anew. If the command had
    // changed the font without updating the width, the two would differ here.
    f.app().line_numbers->set_editor_font(QFont(c.family, c.size));
    EXPECT_EQ(gutter.width(), width);
    // Without this the marks at each byte would still be the erased ones, and the comparison with
    // the earlier state would fail for the test's own doing.
    f.app().apply_highlighting();  // restores the styles the probe erased
    f.settle();
    EXPECT_EQ(state(f), before);
    // Any later refresh (the status follows every change of the view) shows the same figures.
    if (f.app().status_label->text() != "probe") {
        EXPECT_EQ(f.app().status_label->text(), status);
    }
}

// The text is a single short line, so a bar shown only when needed would be hidden. Wrap is
// switched on twice, with off in between, to cover both directions of the change.
TEST(Font, TheScrollBarStaysWhateverTheWrap) {
    EditorFixture f;
    f.type("short");
    for (const bool on : {true, false, true}) {
        f.app().toggle_wrap(on);
        f.settle();
        EXPECT_TRUE(f.app().scrollbar_y->isVisible()) << on;
        EXPECT_EQ(f.area().widget()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << on;
    }
}

// Whether the caret's row is on screen once the view has settled: the component wraps and the
// view scrolls after the command has returned, so the view is read when it has stayed the same
// for 100 ms.
bool caret_row_shown(EditorFixture& f) {
    TextArea& a = f.area();
    const auto view = [&] {
        return std::pair(a.first_visible_line(), a.y_from_position(a.caret()));
    };
    auto last = view();
    for (int same = 0, turns = 0; same < 5 && turns < 150; ++turns) {
        QTest::qWait(20);
        const auto now = view();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    const int y = last.second;
    return y >= 0 && y + a.text_height() <= a.viewport()->height();
}

struct CaretDocument {
    const char* name;
    std::string text;  // the caret at its end
};

TEST(Font, TheCaretsRowStaysInViewThroughWrapFontAndSize) {
    const CaretDocument documents[] = {
        // Hundreds of rows once wrapped, the caret on the last.
        {"one long line",
         [] {
             std::string t;
             while (t.size() < 200000) t += "word ";
             return t;
         }()},
        // Each line a few rows once wrapped, the caret on the last line.
        {"many lines",
         [] {
             std::string t;
             for (int i = 0; i < 3000; ++i) t += std::string(300, 'x') + " y\n";
             return t + "end";
         }()},
    };
    const std::pair<const char*, std::function<void(Skerrin&)>> commands[] = {
        {"wrap on", [](Skerrin& s) { s.toggle_wrap(true); }},
        {"size up", [](Skerrin& s) { s.zoom_in(); }},
        {"another family", [](Skerrin& s) { s.change_font("Arial"); }},
        {"size down", [](Skerrin& s) { s.zoom_out(); }},
        {"wrap off", [](Skerrin& s) { s.toggle_wrap(false); }},
        {"size up unwrapped", [](Skerrin& s) { s.zoom_in(); }},
    };
    for (const CaretDocument& d : documents) {
        SCOPED_TRACE(d.name);
        EditorFixture f;
        f.area().add_text(d.text);
        f.area().scroll_to_caret();  // which adding text does not do
        f.settle();
        ASSERT_TRUE(caret_row_shown(f));
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            command(f.app());
            EXPECT_TRUE(caret_row_shown(f))
                << "caret at y " << f.area().y_from_position(f.area().caret());
            EXPECT_EQ(f.area().caret(), Pos(d.text.size()));
        }
    }
}

TEST(Font, ACaretAlreadyShownKeepsTheView) {
    EditorFixture f;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    f.area().add_text(text);
    f.area().set_first_visible_line(50);
    f.area().move_caret_keeping_view(f.area().line_start(53));
    f.settle();
    for (const auto& command : {std::function<void()>([&] { f.app().toggle_wrap(true); }),
                                std::function<void()>([&] { f.app().zoom_in(); }),
                                std::function<void()>([&] { f.app().change_font("Arial"); })}) {
        command();
        ASSERT_TRUE(caret_row_shown(f));
        EXPECT_EQ(f.area().first_visible_line(), 50);
    }
}

// One zoom step is one point, so 12 becomes 13 or 11. The two combined cases run both commands on
// the same window and show that family and size do not reset each other.
INSTANTIATE_TEST_SUITE_P(
    Font, FontCommands,
    ::testing::Values(
        FontCase{"OtherFamily", [](Skerrin& s) { s.change_font("Arial"); }, "Arial", 12, "none"},
        FontCase{"SameFamilyAgain", [](Skerrin& s) { s.change_font("Consolas"); }, "Consolas", 12,
                 "none"},
        FontCase{"ZoomIn", [](Skerrin& s) { s.zoom_in(); }, "Consolas", 13, "none"},
        FontCase{"ZoomOut", [](Skerrin& s) { s.zoom_out(); }, "Consolas", 11, "none"},
        FontCase{"FamilyKeepsTheSize",
                 [](Skerrin& s) {
                     s.zoom_in();
                     s.change_font("Times New Roman");
                 },
                 "Times New Roman", 13, "none"},
        FontCase{"SizeKeepsTheFamily",
                 [](Skerrin& s) {
                     s.change_font("Segoe UI");
                     s.zoom_out();
                 },
                 "Segoe UI", 11, "none"},
        FontCase{"WrapOn", [](Skerrin& s) { s.toggle_wrap(true); }, "Consolas", 12, "word"},
        FontCase{"WrapOffAgain", [](Skerrin& s) { s.toggle_wrap(false); }, "Consolas", 12, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// From 12 points, 28 steps reach 40 exactly and 32 steps down from there reach 8. One more step at
// either end must change nothing. The widths show that the gutter follows the size in both
// directions.
TEST(Font, SizeStopsAtFortyAndAtEight) {
    EditorFixture f;
    const int width_at_12 = f.app().line_numbers->width();
    for (int i = 0; i < 28; ++i) f.app().zoom_in();
    EXPECT_EQ(f.app().font_size, 40);
    const int width_at_40 = f.app().line_numbers->width();
    EXPECT_GT(width_at_40, width_at_12);
    f.app().zoom_in();
    EXPECT_EQ(f.app().font_size, 40);
    EXPECT_EQ(f.area().style_size(0), 40);
    EXPECT_EQ(f.app().line_numbers->font().pointSize(), 40);
    for (int i = 0; i < 32; ++i) f.app().zoom_out();
    EXPECT_EQ(f.app().font_size, 8);
    EXPECT_LT(f.app().line_numbers->width(), width_at_12);
    f.app().zoom_out();
    EXPECT_EQ(f.app().font_size, 8);
    EXPECT_EQ(f.area().style_size(0), 8);
    EXPECT_EQ(f.app().line_numbers->font().pointSize(), 8);
}

// A tab stop every 8 widths of the digit 0, in every family and size, measured with the font
// the editing area draws with. The component places stops in whole widths of a space, so in a
// proportional family a stop is the multiple of the space nearest to eight digits: never off by
// more than half a space per stop, and at the start size within a pixel.
class TabStops : public ::testing::TestWithParam<const char*> {};

// Lines with one, two and three tabs stand at indexes 0, 2 and 4, and after the first two come
// lines with 8 and 16 zeros for comparison. Size 12 is tried first, before any zooming, and the
// others are reached step by step.
TEST_P(TabStops, FallEveryEightDigits) {
    EditorFixture f;
    f.area().add_text("\tX\n00000000X\n\t\tX\n0000000000000000X\n\t\t\tX\n");
    f.app().change_font(GetParam());
    for (int size : {12, 8, 10, 17, 27, 40}) {
        while (f.app().font_size < size) f.app().zoom_in();
        while (f.app().font_size > size) f.app().zoom_out();
        f.settle();
        // The metrics are made for the viewport, so they use the resolution of the surface the
        // text is drawn on.
        const QFontMetricsF metrics(QFont(GetParam(), size), f.area().viewport());
        const double digit = metrics.horizontalAdvance('0');
        const double space = metrics.horizontalAdvance(' ');
        // Taking off the x of position 0 removes the left margin from the measured positions.
        const int origin = f.area().x_from_position(0);
        for (int tabs = 1; tabs <= 3; ++tabs) {
            const Pos line = 2 * (tabs - 1);
            const int x = f.area().x_from_position(f.area().line_start(line) + tabs) - origin;
            // Positions come back cut to whole pixels.
            const double slack = size == 12 && tabs == 1 ? 1.0 : 1.0 + tabs * space / 2;
            EXPECT_NEAR(x, 8 * tabs * digit, slack)
                << GetParam() << " " << size << " pt, " << tabs << " tabs";
            // No line of 24 zeros follows the three tabs. Both positions compared here are cut to
            // whole pixels, hence the further pixel of slack.
            if (tabs < 3) {
                const int zeros =
                    f.area().x_from_position(f.area().line_start(line + 1) + 8 * tabs) - origin;
                EXPECT_NEAR(x, zeros, slack + 1.0)
                    << GetParam() << " " << size << " pt, " << tabs << " tabs";
            }
        }
    }
}

// Test names may not contain spaces, so "Courier New" becomes "CourierNew".
INSTANTIATE_TEST_SUITE_P(Font, TabStops, ::testing::ValuesIn(families), [](const auto& info) {
    std::string name = info.param;
    std::erase(name, ' ');
    return name;
});

TEST(Font, WrapOnShowsALongLineOnSeveralRowsNumberedOnce) {
    EditorFixture f;
    // Three view widths of words, whatever the font's widths are.
    const double digit =
        QFontMetricsF(f.app().line_numbers->font()).horizontalAdvance(QStringLiteral("x"));
    // Rounded down and then raised by one, so the estimate is never less than what fits.
    const int per_row = int(f.area().viewport()->width() / digit) + 1;
    std::string long_line;
    while (int(long_line.size()) < 3 * per_row) long_line += "xxxx ";
    f.area().add_text("short\n" + long_line + "\nafter");
    f.area().move_caret_and_show(0);
    f.area().set_first_visible_line(0);
    f.app().toggle_wrap(true);
    f.settle();
    const Pos third_row = f.area().visible_from_doc_line(2);
    EXPECT_GE(third_row, 1 + 3);  // line 2 takes at least three rows
    auto rows = f.app().line_numbers->rows();
    ASSERT_GE(rows.size(), 3u);
    const int height = f.area().text_height();
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[2].number, 3);
    // If the long line takes four rows, the third line starts at row 5 and its number stands four
    // text heights below the number 2. The continuation rows get no number of their own.
    EXPECT_EQ(rows[2].y - rows[1].y, int(third_row - 1) * height);
    EXPECT_EQ(f.area().text(), "short\n" + long_line + "\nafter");  // no line breaks added
    f.app().toggle_wrap(false);
    f.settle();
    EXPECT_EQ(f.area().visible_from_doc_line(2), 2);
    rows = f.app().line_numbers->rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[2].y - rows[1].y, height);
    // Each group "xxxx " is one word, so the length divided by 5 gives the words of the long line,
    // and "short" and "after" add two. The characters are 5 and 5 for those words, the long line,
    // and two breaks.
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 0 | Слов: " + QString::number(2 + long_line.size() / 5) +
                              " | Символов: " + QString::number(5 + 1 + long_line.size() + 1 + 5));
}

}  // namespace
