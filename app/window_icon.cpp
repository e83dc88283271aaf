#include "app/window_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

bool usable_image(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return false;
    QImageReader reader(path);
    return reader.canRead();
}

QIcon icon_file(const QString& path) {
    if (!usable_image(path)) return {};
    QIcon icon(path);
    if (icon.isNull() || icon.availableSizes().isEmpty()) return {};
    return icon;
}

// The installed theme is read file by file rather than through QIcon::fromTheme: the theme's
// search path is global (the file dialogs take their folder icons from it), and a program run
// from an unpacked package is found by its own location, not through XDG_DATA_DIRS.
QIcon installed_theme_icon(const QString& program_dir) {
    const QDir hicolor(QDir(program_dir).filePath(QStringLiteral("../share/icons/hicolor")));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = hicolor.filePath(
            QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(QLatin1String(icon_theme_name)));
        if (usable_image(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace

QIcon find_window_icon(const QString& working_dir, const QString& program_dir) {
    const QString name = QStringLiteral("my_icon.ico");
    for (const QString& dir : {working_dir, program_dir}) {
        QIcon icon = icon_file(QDir(dir).filePath(name));
        if (!icon.isNull()) return icon;
    }
    return installed_theme_icon(program_dir);
}
