#include "editor/wait_cursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

namespace {

std::int64_t now_ms() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

}  // namespace

WaitCursor::WaitCursor(QWidget* w, bool long_work) : window(w), shown(long_work) {
    if (!shown) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    paint_now();
}

void WaitCursor::paint_now() {
    // The place of a menu just closed is painted when the window system tells of it, as an
    // event: a repaint alone, without that event, left the menu on screen under Xvfb for the
    // whole work. Nothing has changed yet, so what the events run meets the program as between
    // two commands; no key or click is taken, so no other command starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (window && window->isVisible()) window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    painted_at_ms = now_ms();
}

WaitCursor::~WaitCursor() {
    if (shown) QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::keep_painted() {
    if (!shown || now_ms() - painted_at_ms < 500) return;
    if (window && window->isVisible()) window->repaint();
    painted_at_ms = now_ms();
}
