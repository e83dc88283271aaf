// The entry: the application with Qt's Russian translations, the main window, the event loop.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

#include "app/display.h"
#include "app/skerrin.h"
#include "app/translations.h"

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
