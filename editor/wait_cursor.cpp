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
    // A menu just closed leaves its place to be painted when the window system tells of it, and
    // the component may leave part of a paint for later: both come as events. No key or click is
    // taken meanwhile, so no other command starts before this one.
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
