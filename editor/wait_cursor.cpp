#include "editor/wait_cursor.h"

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
    if (window && window->isVisible()) window->repaint();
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
