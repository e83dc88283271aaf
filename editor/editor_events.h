// Runs the editing area's handlers after the component has acted on an event: the key release,
// the first-button press (once the caret stands at the clicked place) and the wheel (once the
// view has scrolled). No handler suppresses the component's own response, except to the wheel
// with Control (a size step, not the component's own zoom or a page of scrolling) and with Shift
// (sideways, not a page).
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWheelEvent;
class QWidget;

class EditorEvents : public QObject {
  public:
    struct Handlers {
        std::function<void()> key_release;
        // Before the component acts on a key press: true takes the press from it.
        std::function<bool(const QKeyEvent&)> refuses_key;
        std::function<void()> left_press;
        std::function<void()> wheel;
        // Control with the wheel: one size step per notch, up (+1) or down (-1).
        std::function<void(int)> size_step;
        // Shift with the wheel: whether the lines wrap (then it scrolls as the plain wheel does),
        // and the sideways scroll by a wheel turn in its own units (120 a notch; positive:
        // towards the line ends).
        std::function<bool()> wraps;
        std::function<void(int angle)> scroll_sideways;
        // Before the window paints anything (an update request reaching it).
        std::function<void()> before_paint;
        // After the component has painted: makes what it showed exact; says whether anything
        // changed (then the paint is done again at once).
        std::function<bool()> painted;
    };
    // Watches `area` and its `viewport` for as long as `owner` lives.
    EditorEvents(QObject* owner, QWidget* area, QWidget* viewport, Handlers handlers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* area;
    QWidget* viewport;
    QWidget* window;
    Handlers handlers;
    bool delivering = false;
    // What the wheel has turned with Control since the last whole notch: high-resolution wheels
    // and touchpads report fractions of one.
    int size_delta = 0;
    bool wheel_with_modifiers(QWheelEvent& wheel);
};
