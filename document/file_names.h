// Paths as the program holds them, and the file system's own names. Qt names files by QString
// and, on Linux, turns names into bytes as UTF-8: a name whose bytes are not UTF-8 (made under
// another encoding, or copied from an old archive) comes out with U+FFFD in it and names another
// file, or none. Such a name is held here with each byte that is no part of a UTF-8 character
// as the lone surrogate U+DC00 + byte (no UTF-8 text ever decodes to one), and every use of the
// file goes through these functions, which give the system the name's real bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

class QFile;
class QUrl;

namespace file_names {

// A name of the file system (argv, a folder's entry) as a path, and back: exact both ways.
QString from_native(QByteArrayView name);
QByteArray to_native(const QString& path);

// The local file a file: link names (a file manager's drop), by its real name: a link carries
// the name's bytes percent-encoded, which QUrl::toLocalFile decodes as UTF-8 only.
QString from_url(const QUrl& url);

// The path for the user's eyes: each byte that is no character is shown as U+FFFD.
QString shown(const QString& path);

// Whether Qt's own file functions (QFileInfo, QFile by name, QSaveFile) reach the file at
// `path`; false when only the functions here do.
bool qt_reaches(const QString& path);

// What the file system says of the file at `path`, its symbolic links followed.
struct Facts {
    bool exists = false;
    bool folder = false;
    bool regular = false;
    qint64 size = 0;
};
Facts examine(const QString& path);

// Opens `file` on the file at `path` by its real name, as QFile::open would.
bool open(QFile& file, const QString& path, QIODevice::OpenMode mode);

// Whether the size the system gives for the open `file` is what a read of it gives: not for a
// file of a pseudo file system (/proc, /sys), whose content is made as it is read; procfs
// reports 0 bytes for /proc/cpuinfo, sysfs 4096 for a line of 20.
bool size_is_exact(const QFile& file);

}  // namespace file_names
