#include "editor/editor_events.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

EditorEvents::EditorEvents(QObject* owner, QWidget* a, QWidget* v, Handlers h)
    : QObject(owner), area(a), viewport(v), handlers(std::move(h)) {
    area->installEventFilter(this);
    viewport->installEventFilter(this);
}

bool EditorEvents::eventFilter(QObject* watched, QEvent* event) {
    if (delivering) return false;
    if (watched == area && event->type() == QEvent::KeyRelease) {
        // The component acted on the key at its press; its release changes nothing there.
        if (handlers.key_release) handlers.key_release();
        return false;
    }
    if (watched != viewport) return false;
    const bool left_press = event->type() == QEvent::MouseButtonPress &&
                            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool wheel = event->type() == QEvent::Wheel;
    if (!left_press && !wheel) return false;
    // Filters run before the component; deliver the event to it first, then run the handler,
    // so the handler sees the caret placed or the view scrolled.
    delivering = true;
    QCoreApplication::sendEvent(viewport, event);
    delivering = false;
    if (left_press && handlers.left_press) handlers.left_press();
    if (wheel && handlers.wheel) handlers.wheel();
    return true;
}
