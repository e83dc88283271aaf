// The colouring on the real editing area: lazily styled, and exact wherever it is shown.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <random>

#include "appearance/lazy_styler.h"
#include "core/appearance/highlight_scan.h"
#include "editor/scintilla.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

// The display style of every byte, from the whole-document reference scanner.
std::vector<unsigned char> reference_styles(const std::string& text) {
    std::vector<unsigned char> styles(text.size(), highlight_scan::style_default);
    for (const auto& span : highlight_scan::reference_scan(text))
        for (std::size_t i = span.begin; i < span.end; ++i)
            if (span.kind == highlight_scan::Kind::comment)
                styles[i] = highlight_scan::style_comment;
            else if (styles[i] != highlight_scan::style_comment)
                styles[i] = highlight_scan::style_keyword;
    return styles;
}

// Paints the area as the screen would and compares every byte of every line on screen.
void expect_shown_lines_exact(EditorFixture& f, const char* context) {
    TextArea& area = f.area();
    area.viewport()->repaint();
    f.settle();
    const std::string text = area.text();
    const auto expected = reference_styles(text);
    const Pos first = area.doc_line_from_visible(area.first_visible_line());
    const Pos last = std::min(
        area.line_count() - 1,
        area.doc_line_from_visible(area.first_visible_line() + area.lines_on_screen() - 1));
    const Pos long_line = SkerrinInternals::styler(f.app()).long_line_length();
    for (Pos line = first; line <= last; ++line) {
        // Of a long line only the part on screen is coloured.
        TextArea::Range part{area.line_start(line), area.line_end(line)};
        if (part.end - part.begin > long_line) part = area.shown_part(line);
        for (Pos pos = part.begin; pos < part.end; ++pos)
            ASSERT_EQ(area.mark_at(pos), expected[std::size_t(pos)])
                << context << ": line " << line + 1 << " byte " << pos - area.line_start(line)
                << " of \""
                << text.substr(area.line_start(line), area.line_end(line) - area.line_start(line))
                << "\"";
    }
}

TEST(Highlighting, TypedKeywordsAndCommentsAreColouredAtTheKeyRelease) {
    EditorFixture f;
    f.type("def f(x):  # if y\nx = ifж");
    TextArea& area = f.area();
    EXPECT_EQ(area.mark_at(0), highlight_scan::style_keyword);
    EXPECT_EQ(area.mark_at(3), highlight_scan::style_default);
    EXPECT_EQ(area.mark_at(11), highlight_scan::style_comment);
    EXPECT_EQ(area.mark_at(14), highlight_scan::style_comment);  // "if" shows the comment colour
    EXPECT_EQ(area.mark_at(22), highlight_scan::style_default);  // "ifж" is no keyword
    // Typing a letter after a keyword un-marks it at once.
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    f.type("x");
    EXPECT_EQ(area.mark_at(0), highlight_scan::style_default);
}

TEST(Highlighting, AChangeWithoutAKeyIsColouredBeforeItIsShown) {
    EditorFixture f;
    f.area().insert_text(0, "x = 1\n");
    expect_shown_lines_exact(f, "start");
    f.area().insert_text(4, " if ");  // as a replace of the find dialog would
    expect_shown_lines_exact(f, "after insert");
    f.area().insert_text(0, "#");
    expect_shown_lines_exact(f, "after comment");
}

TEST(Highlighting, SelectedKeywordsKeepTheirTextColour) {
    EditorFixture f;
    f.type("def def def def def def def");
    f.key(Qt::Key_A, Qt::ControlModifier);
    f.area().viewport()->repaint();
    const QImage image = f.area().viewport()->grab().toImage();
    const QColor keyword(QString(f.app().syntax_colors["keyword"]));
    int keyword_pixels = 0;
    for (int y = 0; y < f.area().text_height(); ++y)
        for (int x = 0; x < 300 && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            keyword_pixels += std::abs(c.red() - keyword.red()) < 24 &&
                              std::abs(c.green() - keyword.green()) < 24 &&
                              std::abs(c.blue() - keyword.blue()) < 24;
        }
    EXPECT_GT(keyword_pixels, 20);
}

struct RandomEdits {
    const char* name;
    bool long_lines;  // few line breaks, and lines counted long from 200 bytes
    bool wrap;
};

class ShownLines : public ::testing::TestWithParam<RandomEdits> {};

TEST_P(ShownLines, AreExactAfterRandomEditsAndJumps) {
    const RandomEdits& param = GetParam();
    EditorFixture f;
    TextArea& area = f.area();
    area.set_wrap(param.wrap);
    LazyStyler& styler = SkerrinInternals::styler(f.app());
    styler.set_skip_threshold(600);  // small, so that skipped stretches happen on a small document
    styler.set_marks_kept(2000);     // and marks are dropped far from the view
    if (param.long_lines) styler.set_long_line(200, 8);
    std::vector<std::string> pieces = {
        "def", "class", "if", "in", "as", "None", "True", "print", " ",  "  ",      "\n", "\n", "#",
        "x",   "_",     "ж",  "9",  "(",  ")",    ":",    "'",     "\t", "définir", "de", "f"};
    if (param.long_lines) pieces[11] = "  ";  // one line break in many more pieces
    std::mt19937 rng(99);
    area.add_text(random_text(rng, pieces, 20000));
    area.move_caret_and_show(0);
    expect_shown_lines_exact(f, "initial");
    for (int step = 0; step < 250; ++step) {
        const Pos length = area.length();
        const Pos lines = area.line_count();
        switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
            case 0:
            case 1: {
                Pos at = std::uniform_int_distribution<Pos>(0, length)(rng);
                at = area.position_before(area.position_after(at));  // a character boundary
                area.insert_text(at, random_text(rng, pieces, random_int(rng, 1, 6)));
                break;
            }
            case 2: {
                if (length == 0) break;
                Pos at = area.position_before(
                    area.position_after(std::uniform_int_distribution<Pos>(0, length - 1)(rng)));
                Pos end = at;
                for (int i = std::uniform_int_distribution<int>(1, 30)(rng); i > 0 && end < length;
                     --i)
                    end = area.position_after(end);
                area.delete_range(at, end - at);
                break;
            }
            case 3:
                if (param.long_lines && step % 2) {
                    // The caret somewhere on a line, which scrolls a long line sideways.
                    Pos at = std::uniform_int_distribution<Pos>(0, length)(rng);
                    area.move_caret_and_show(area.position_before(area.position_after(at)));
                } else {
                    area.set_first_visible_line(std::uniform_int_distribution<Pos>(0, lines)(rng));
                }
                break;
            default:
                f.app().scrollbar_y->triggerAction(std::uniform_int_distribution<int>(0, 1)(rng)
                                                       ? QAbstractSlider::SliderPageStepSub
                                                       : QAbstractSlider::SliderPageStepAdd);
                break;
        }
        expect_shown_lines_exact(f, ("step " + std::to_string(step)).c_str());
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Highlighting, ShownLines,
                         ::testing::Values(RandomEdits{"short_lines", false, false},
                                           RandomEdits{"long_lines", true, false},
                                           RandomEdits{"long_lines_wrapped", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the colouring takes for the shown part of a long line covers the view from edge to edge.
TEST(Highlighting, ShownPartOfALongLineCoversTheView) {
    for (const bool wrap : {false, true}) {
        EditorFixture f;
        TextArea& area = f.area();
        area.set_wrap(wrap);
        std::string line;
        while (line.size() < 200000) line += "word ж ";
        area.add_text(line);
        for (const Pos at : {Pos(0), Pos(50001), Pos(150003), area.length()}) {
            area.move_caret_and_show(area.position_before(area.position_after(at)));
            f.settle();
            const TextArea::Range shown = area.shown_part(0);
            const auto x = [&](Pos p) { return area.x_from_position(p); };
            const auto y = [&](Pos p) { return area.y_from_position(p); };
            ASSERT_LT(shown.begin, shown.end) << "wrap " << wrap << " at " << at;
            EXPECT_LE(shown.begin, area.caret());
            EXPECT_GE(shown.end, area.caret());
            const int width = area.viewport()->width(), height = area.viewport()->height();
            if (!wrap) {
                if (shown.begin > 0) {
                    EXPECT_LE(x(shown.begin), 0);
                }
                if (shown.end < area.length()) {
                    EXPECT_GE(x(shown.end), width);
                }
            } else {
                if (shown.begin > 0) {
                    EXPECT_LE(y(shown.begin), 0);
                }
                if (shown.end < area.length()) {
                    EXPECT_GE(y(shown.end) + area.text_height(), height);
                }
            }
        }
    }
}

// Every character the view shows, found from where the component draws it (not from what the
// colouring takes as shown), has the colour a pass over the whole document gives it.
void expect_every_shown_character_exact(EditorFixture& f,
                                        const std::vector<unsigned char>& expected,
                                        const char* context) {
    TextArea& area = f.area();
    f.settle();
    const int width = area.viewport()->width(), height = area.viewport()->height();
    const int row = area.text_height();
    int checked = 0;
    for (Pos pos = 0; pos < Pos(expected.size()); ++pos) {
        const int y = area.y_from_position(pos);
        if (y + row <= 0 || y >= height) continue;
        const int x = area.x_from_position(pos);
        if (x >= width || x < -row * 4) continue;
        ++checked;
        ASSERT_EQ(area.mark_at(pos), expected[std::size_t(pos)])
            << context << ": byte " << pos << " at x " << x << " y " << y;
    }
    EXPECT_GT(checked, 0) << context;
}

// A line of a megabyte, shown from its start: wrapping it, a smaller size and a narrower font
// each show far more of it than before, and all of that is coloured before it is painted.
TEST(Highlighting, ALongLineStaysExactThroughWrapFontAndSize) {
    EditorFixture f;
    TextArea& area = f.area();
    std::string line;
    while (line.size() < (1u << 20)) line += "return while value_x; ";
    area.add_text(line);
    area.move_caret_and_show(0);
    f.settle();
    // Keywords depend on their neighbours only: the start of the line tells the colours there.
    const auto expected = reference_styles(line.substr(0, 64 * 1024));
    std::vector<unsigned char> shown_part(expected.begin(), expected.end() - 64);
    expect_every_shown_character_exact(f, shown_part, "as opened");
    f.app().toggle_wrap(true);
    expect_every_shown_character_exact(f, shown_part, "wrapped");
    for (int i = 0; i < 4; ++i) f.app().zoom_out();
    expect_every_shown_character_exact(f, shown_part, "wrapped, 4 points smaller");
    f.app().change_font(QStringLiteral("Arial"));
    expect_every_shown_character_exact(f, shown_part, "wrapped, Arial");
    f.app().toggle_wrap(false);
    expect_every_shown_character_exact(f, shown_part, "unwrapped, Arial");
    for (int i = 0; i < 4; ++i) f.app().zoom_out();
    expect_every_shown_character_exact(f, shown_part, "unwrapped, 8 points");
    f.app().toggle_wrap(true);
    expect_every_shown_character_exact(f, shown_part, "wrapped, 8 points");
}

}  // namespace
