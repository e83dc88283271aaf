// The editing component's own gestures that this editor does not have: its context menu,
// rectangular and multiple selections, overtype, and its zoom and page scrolling by the wheel
// with modifiers, which step the program's size and scroll sideways instead.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <vector>

#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

// Three lines of text, the caret at the start of the first.
void three_lines(EditorFixture& f) {
    f.area().add_text("abcdef\nabcdef\nabcdef");
    f.area().move_caret_and_show(0);
    f.settle();
}

QPoint point_of(TextArea& area, Pos pos) {
    return {area.x_from_position(pos) + 1, area.y_from_position(pos) + area.text_height() / 2};
}

void send_mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

void expect_one_stretch(TextArea& area) {
    EXPECT_EQ(area.selection_count(), 1);
    EXPECT_FALSE(area.selection_is_rectangle());
}

TEST(Gestures, ARightClickOpensNoMenuOfTheComponent) {
    EditorFixture f;
    f.type("text");
    // Were a menu to open, it would run its own loop here: look for it from inside and close it.
    QString seen;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) seen += a->text() + ";";
            menu->close();
        }
    });
    watcher.start();
    const QPoint at(5, f.area().text_height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.area().viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.area().viewport(), &event);
    QTest::qWait(100);
    // The program's own menu of the Edit items opens instead.
    EXPECT_EQ(seen,
              "Отменить\tCtrl+Z;Повторить\tCtrl+Y;;Вырезать\tCtrl+X;Копировать\tCtrl+C;"
              "Вставить\tCtrl+V;;Выделить всё\tCtrl+A;");
}

// Alt+Shift with the arrows and the other cursor keys made rectangles of the component's own.
struct KeysCase {
    const char* name;
    std::vector<Qt::Key> keys;
};

class RectangleKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(RectangleKeys, LeaveOneStretch) {
    EditorFixture f;
    three_lines(f);
    f.area().move_caret_and_show(1);
    for (Qt::Key k : GetParam().keys) f.key(k, Qt::AltModifier | Qt::ShiftModifier);
    f.settle();
    expect_one_stretch(f.area());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RectangleKeys,
    ::testing::Values(KeysCase{"down_right", {Qt::Key_Down, Qt::Key_Right}},
                      KeysCase{"down_down_left", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left}},
                      KeysCase{"page_down_end", {Qt::Key_PageDown, Qt::Key_End}},
                      KeysCase{"up_home", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Home}}),
    [](const auto& info) { return std::string(info.param.name); });

// The component's port starts a rectangle with Control on X11 and with Alt elsewhere.
class ModifiedDrag : public ::testing::TestWithParam<Qt::KeyboardModifiers> {};

TEST_P(ModifiedDrag, SelectsAnOrdinaryStretch) {
    EditorFixture f;
    three_lines(f);
    TextArea& area = f.area();
    QWidget* view = area.viewport();
    const Qt::KeyboardModifiers modifiers = GetParam();
    const QPoint from = point_of(area, 1);
    const QPoint to = point_of(area, area.line_start(2) + 4);
    send_mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    // The component follows a drag at most every 50 ms.
    for (const QPoint at : {(from + to) / 2, to}) {
        QTest::qWait(60);
        send_mouse(view, QEvent::MouseMove, at, Qt::LeftButton, modifiers);
    }
    send_mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    f.settle();
    expect_one_stretch(area);
    EXPECT_EQ(area.selection_start(), 1);
    EXPECT_EQ(area.selection_end(), area.line_start(2) + 4);
}

INSTANTIATE_TEST_SUITE_P(Mouse, ModifiedDrag,
                         ::testing::Values(Qt::AltModifier, Qt::ControlModifier,
                                           Qt::AltModifier | Qt::ControlModifier),
                         [](const auto& info) {
                             return std::string(info.param == Qt::AltModifier       ? "alt"
                                                : info.param == Qt::ControlModifier ? "ctrl"
                                                                                    : "ctrl_alt");
                         });

TEST(Gestures, ACtrlClickMovesTheOneCaret) {
    EditorFixture f;
    three_lines(f);
    TextArea& area = f.area();
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, point_of(area, 2));
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      point_of(area, area.line_start(1) + 3));
    f.settle();
    expect_one_stretch(area);
    // Typing then changes one place only.
    f.type("X");
    EXPECT_EQ(area.text(), "abcdef\nabcXdef\nabcdef");
}

TEST(Gestures, InsertKeyKeepsInsertion) {
    EditorFixture f;
    f.type("a");
    f.key(Qt::Key_Home);
    f.key(Qt::Key_Insert);
    f.type("Z");
    EXPECT_FALSE(f.area().overtype());
    EXPECT_EQ(f.area().text(), "Za");
}

void turn_wheel(QWidget* target, int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at(100, 60);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// Control with the wheel steps the program's size, as the size keys do (the font of the area
// and the gutter follow), one step a notch; the component's own zoom and its page of scrolling
// stay out.
TEST(Gestures, AControlWheelTurnStepsTheSize) {
    struct Case {
        const char* name;
        std::vector<int> angles;  // one wheel event each
        int size;
        bool over_gutter;
    };
    const Case cases[] = {
        {"notch_up", {120}, 13, false},
        {"notch_down", {-120}, 11, false},
        {"three_notches_up", {120, 120, 120}, 15, false},
        {"two_notches_in_one_event", {240}, 14, false},
        // A high-resolution wheel: a step once the quarters make a notch, and not before.
        {"quarter_notches", {30, 30, 30}, 12, false},
        {"four_quarter_notches", {30, 30, 30, 30}, 13, false},
        {"a_turn_back_starts_afresh", {90, -30, 90}, 12, false},
        {"over_the_gutter", {120}, 13, true},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        std::string text;
        for (int i = 0; i < 500; ++i) text += "line\n";
        f.area().add_text(text);
        f.area().move_caret_and_show(0);
        f.area().set_first_visible_line(0);
        f.settle();
        QWidget* target =
            c.over_gutter ? static_cast<QWidget*>(f.app().line_numbers) : f.area().viewport();
        for (int angle : c.angles) turn_wheel(target, angle, Qt::ControlModifier);
        f.settle();
        EXPECT_EQ(f.app().font_size, c.size) << c.name;
        EXPECT_EQ(f.area().style_size(TextArea::default_style), c.size) << c.name;
        EXPECT_EQ(f.app().line_numbers->font().pointSize(), c.size) << c.name;
        EXPECT_EQ(f.area().zoom(), 0) << c.name;
        EXPECT_EQ(f.area().first_visible_line(), 0) << c.name;
    }
}

// Shift with the wheel scrolls sideways when the lines do not wrap, by as much as the plain wheel
// scrolls down; with wrapping it scrolls as the plain wheel does, not a page.
TEST(Gestures, AShiftWheelTurnScrollsSideways) {
    EditorFixture f;
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string(400, 'x') + "\n";
    f.area().add_text(text);
    f.area().move_caret_and_show(0);
    f.area().set_first_visible_line(0);
    f.settle();
    QWidget* view = f.area().viewport();
    const int notch = QApplication::wheelScrollLines() * f.area().text_height();
    turn_wheel(view, -120, Qt::ShiftModifier);
    f.settle();
    EXPECT_EQ(f.area().x_offset(), notch);
    EXPECT_EQ(f.area().first_visible_line(), 0);
    EXPECT_EQ(f.area().caret(), 0);
    turn_wheel(view, -240, Qt::ShiftModifier);
    f.settle();
    EXPECT_EQ(f.area().x_offset(), 3 * notch);
    turn_wheel(view, 120 * 10, Qt::ShiftModifier);
    f.settle();
    EXPECT_EQ(f.area().x_offset(), 0);
    // No further than the lines reach.
    for (int i = 0; i < 200; ++i) turn_wheel(view, -120, Qt::ShiftModifier);
    f.settle();
    const int end_x = f.area().x_from_position(f.area().line_end(0));
    EXPECT_GE(end_x, 0);
    EXPECT_LT(end_x, view->width());

    f.app().toggle_wrap(true);
    f.area().set_first_visible_line(0);
    f.settle();
    turn_wheel(view, -120, Qt::NoModifier);
    f.settle();
    const Pos plain = f.area().first_visible_line();
    ASSERT_GT(plain, 0);
    f.area().set_first_visible_line(0);
    f.settle();
    turn_wheel(view, -120, Qt::ShiftModifier);
    f.settle();
    EXPECT_EQ(f.area().first_visible_line(), plain);
    EXPECT_EQ(f.area().x_offset(), 0);
}

}  // namespace
