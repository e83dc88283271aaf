/*
 * Judges from environment variables, and for a local X display from its socket file, whether a
 * window can be opened; no connection is tried.
 */
#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include "app/display.h"

bool display_available() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    // A local display ":N" has its socket in /tmp/.X11-unix.
    if (display.startsWith(':')) {
        // ":1.0" gives "1", so the socket looked for is X1.
        const QByteArray number = display.mid(1).split('.').first();
        return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number));
    }
    return true;
}
