#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "document/file_names.h"

// Windows names files in UTF-16, which QString holds as it is: every name reaches Qt's own
// functions unchanged.
namespace file_names {

QString from_native(QByteArrayView name) {
    return QString::fromUtf8(name);
}

QByteArray to_native(const QString& path) {
    return path.toUtf8();
}

QString from_url(const QUrl& url) {
    return url.toLocalFile();
}

QString shown(const QString& path) {
    return path;
}

bool qt_reaches(const QString&) {
    return true;
}

Facts examine(const QString& path) {
    const QFileInfo info(path);
    Facts facts;
    facts.exists = info.exists();
    facts.folder = info.isDir();
    facts.regular = info.isFile();
    facts.size = info.size();
    return facts;
}

bool open(QFile& file, const QString& path, QIODevice::OpenMode mode) {
    file.setFileName(path);
    return file.open(mode);
}

bool size_is_exact(const QFile&) {
    return true;
}

}  // namespace file_names
