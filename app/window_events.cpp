/*
 * Runs the handler inside the window's close event, which is refused unless allow_close has been
 * called by then.
 */
#include "app/window_events.h"

#include <QEvent>

WindowEvents::WindowEvents(QObject* w, QObject* owner, std::function<void()> handler)
    : QObject(owner), window(w), on_close_request(std::move(handler)) {
    window->installEventFilter(this);
}

bool WindowEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == window && !closing) {
        handling = true;
        on_close_request();
        handling = false;
        // Tested again because the handler may have called allow_close; returning false passes the
        // event on to the window.
        if (closing) {
            event->accept();
            return false;
        }
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
