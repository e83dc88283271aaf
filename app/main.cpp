// The entry: the command line, the application with Qt's Russian translations, the main window,
// the event loop.
#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/display.h"
#include "app/skerrin.h"
#include "app/translations.h"
#include "app/window_icon.h"
#include "core/app/command_line.h"
#include "document/file_names.h"

int main(int argc, char** argv) {
    // Read before anything needs a display, so that --help and --version work without one.
    std::vector<std::string> utf8_arguments;
    for (const QString& argument : process_arguments(argc, argv))
        utf8_arguments.push_back(file_names::to_native(argument).toStdString());
    const command_line::Request request = command_line::parse(utf8_arguments);
    if (request.action == command_line::Action::help) {
        write_to_console(command_line::help_text());
        return 0;
    }
    if (request.action == command_line::Action::version) {
        write_to_console(command_line::version_text(SKERRIN_VERSION));
        return 0;
    }

    if (!display_available()) {
        std::fprintf(stderr,
                     "skerrin: нет дисплея — запустите редактор в графическом сеансе.\n"
                     "skerrin: no display found (DISPLAY is not set or not reachable); start it in "
                     "a graphical session.\n");
        return 2;
    }
    // Qt would take options such as "-style" or "-platform" out of argv; every argument
    // belongs to the program (a file may be called "-style"), so Qt sees the program's name only.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    QApplication::setApplicationName(QStringLiteral("Skerrin"));
    // The menu entry's name: Wayland compositors and task bars find the icon through it.
    QGuiApplication::setDesktopFileName(QLatin1String(icon_theme_name));

    install_russian_translations();
    // Qt's file dialog saves its history, last folder and column widths under the user's
    // "QtProject" settings when it closes; the program keeps nothing between runs, so those go
    // to a folder of this run that is removed at exit (the path has no effect on the Windows
    // registry, where the native dialog still writes them).
    QTemporaryDir run_settings;
    if (run_settings.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, run_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, run_settings.path());
    }

    QStringList arguments;
    // A name's bytes go through as they came: a file whose name is not UTF-8 opens by its name.
    if (request.file) arguments.append(file_names::from_native(*request.file));

    QMainWindow window;
    Skerrin::Setup setup;
    setup.arguments = arguments;
    Skerrin skerrin(&window, std::move(setup));
    window.show();
    return app.exec();
}
