// The entry: the application with Qt's Russian translations, the main window, the event loop.
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

#include "app/skerrin.h"
#include "app/translations.h"

namespace {

// Without a display Qt's X11 platform aborts; say so plainly instead.
bool display_available() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    // A local display ":N" has its socket in /tmp/.X11-unix.
    if (display.startsWith(':')) {
        const QByteArray number = display.mid(1).split('.').first();
        return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number));
    }
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (!display_available()) {
        std::fprintf(stderr,
                     "skerrin: нет дисплея — запустите редактор в графическом сеансе.\n"
                     "skerrin: no display found (DISPLAY is not set or not reachable); start it in "
                     "a graphical session.\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skerrin"));

    install_russian_translations();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    QMainWindow window;
    Skerrin::Setup setup;
    setup.arguments = arguments;
    Skerrin skerrin(&window, std::move(setup));
    window.show();
    return app.exec();
}
