#include "editor/editor_events.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

EditorEvents::EditorEvents(QObject* owner, QWidget* a, QWidget* v, Handlers h)
    : QObject(owner), area(a), viewport(v), window(a->window()), handlers(std::move(h)) {
    area->installEventFilter(this);
    viewport->installEventFilter(this);
    window->installEventFilter(this);
}

bool EditorEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window) {
        // The window paints its dirty widgets in one round on this request, and flushes them to
        // the screen once: what is settled here still goes into that round.
        if (event->type() == QEvent::UpdateRequest && handlers.before_paint)
            handlers.before_paint();
        return false;
    }
    if (delivering) return false;
    if (watched == area && event->type() == QEvent::KeyPress && handlers.refuses_key &&
        handlers.refuses_key(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (watched == area && event->type() == QEvent::KeyRelease) {
        // The component acted on the key at its press; its release changes nothing there.
        if (handlers.key_release) handlers.key_release();
        return false;
    }
    if (watched != viewport) return false;
    if (event->type() == QEvent::Paint && handlers.painted) {
        // The component lays out and wraps the lines it shows only as it paints them (a change
        // of wrap, font or size is known in rows only then): what it showed is checked
        // against the colours afterwards, and painted again before anything reaches the screen.
        delivering = true;
        QCoreApplication::sendEvent(viewport, event);
        if (handlers.painted()) QCoreApplication::sendEvent(viewport, event);
        delivering = false;
        return true;
    }
    const bool left_press = event->type() == QEvent::MouseButtonPress &&
                            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool wheel = event->type() == QEvent::Wheel;
    if (!left_press && !wheel) return false;
    if (wheel && wheel_with_modifiers(*static_cast<QWheelEvent*>(event))) return true;
    // Filters run before the component; deliver the event to it first, then run the handler,
    // so the handler sees the caret placed or the view scrolled.
    delivering = true;
    QCoreApplication::sendEvent(viewport, event);
    delivering = false;
    if (left_press && handlers.left_press) handlers.left_press();
    if (wheel && handlers.wheel) handlers.wheel();
    return true;
}

bool EditorEvents::wheel_with_modifiers(QWheelEvent& wheel) {
    const Qt::KeyboardModifiers modifiers = wheel.modifiers();
    const QPoint angle = wheel.angleDelta();
    // Some platforms turn a wheel with a modifier into a sideways turn.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    constexpr int notch = 120;
    if (modifiers & Qt::ControlModifier) {
        wheel.accept();
        if ((size_delta > 0) != (delta > 0)) size_delta = 0;  // a turn back starts afresh
        size_delta += delta;
        while (size_delta >= notch) {
            size_delta -= notch;
            if (handlers.size_step) handlers.size_step(+1);
        }
        while (size_delta <= -notch) {
            size_delta += notch;
            if (handlers.size_step) handlers.size_step(-1);
        }
        return true;
    }
    if (!(modifiers & Qt::ShiftModifier)) return false;
    if (handlers.wraps && handlers.wraps()) {
        // Nothing to scroll sideways: the plain wheel's scrolling, not a page of it.
        wheel.setModifiers(modifiers & ~Qt::ShiftModifier);
        return false;
    }
    wheel.accept();
    // Turning the wheel away from oneself scrolls towards the line starts, as the vertical
    // wheel scrolls towards the document start.
    if (handlers.scroll_sideways) handlers.scroll_sideways(-delta);
    if (handlers.wheel) handlers.wheel();
    return true;
}
