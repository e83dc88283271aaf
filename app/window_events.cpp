#include "app/window_events.h"

#include <QEvent>

WindowEvents::WindowEvents(QObject* window, std::function<void()> handler)
    : QObject(window), on_close_request(std::move(handler)) {
    window->installEventFilter(this);
}

bool WindowEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == parent() && !closing) {
        handling = true;
        on_close_request();
        handling = false;
        if (closing) {
            event->accept();
            return false;
        }
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
