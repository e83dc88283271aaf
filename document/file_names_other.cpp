/*
 * Carries file names between raw bytes and QString and opens or examines files by those bytes,
 * through POSIX and Linux calls. Bytes that character_length rejects become single units in
 * from_native, and to_native subtracts the same base to get bytes back. A path with no unit in the
 * escape range is handed to Qt's own functions; otherwise open gets a descriptor itself and passes
 * it to the QFile. No state is shared between calls.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>
#include <cerrno>

#include "document/file_names.h"

namespace file_names {

namespace {

constexpr char16_t escape_base = 0xDC00;

// Only 0x80 to 0xFF are covered, because character_length accepts each byte below 0x80 as a
// character, so from_native never escapes one.
bool is_escape(char16_t unit) {
    return unit >= escape_base + 0x80 && unit <= escape_base + 0xFF;
}

// The length of the UTF-8 character at `s` (of `left` bytes), 0 when the bytes there are none:
// strict, as the file format's reading is (no overlong forms, no surrogates, nothing above
// U+10FFFF), so that every byte outside a character is escaped and the round trip is exact.
int character_length(const unsigned char* s, qsizetype left) {
    const unsigned char b = s[0];
    if (b < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        // The narrowed bounds apply to the second byte alone: E0 80 80 would be overlong, and ED
        // A0 80 would encode a surrogate.
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before s[1] is read. For E2 82 at the end of a name, left is 2 and length 3, so
    // the result is 0 and from_native escapes both bytes, one at a time.
    if (left < length) return 0;
    if (s[1] < low || s[1] > high) return 0;
    for (int i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return length;
}

int open_flags(QIODevice::OpenMode mode) {
    int flags = O_CLOEXEC;
    // ReadWrite is two bits, so both must be present; a plain non-zero test would also accept
    // ReadOnly or WriteOnly alone.
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & QIODevice::WriteOnly)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & QIODevice::WriteOnly) {
        flags |= O_CREAT;
        if (mode & QIODevice::Truncate) flags |= O_TRUNC;
        if (mode & QIODevice::Append) flags |= O_APPEND;
    }
    return flags;
}

}  // namespace

QString from_native(QByteArrayView name) {
    QString path;
    // Enough for the whole result: no character takes more UTF-16 units than UTF-8 bytes, and an
    // escaped byte takes one unit.
    path.reserve(name.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    qsizetype at = 0;
    while (at < name.size()) {
        qsizetype run = at;
        while (run < name.size()) {
            const int length = character_length(bytes + run, name.size() - run);
            if (length == 0) break;
            run += length;
        }
        path += QString::fromUtf8(name.data() + at, run - at);
        // Consumes one byte even when the run before it is empty, so the loop always advances.
        // Byte E9 becomes U+DCE9.
        if (run < name.size()) path += QChar(char16_t(escape_base + bytes[run++]));
        at = run;
    }
    return path;
}

QByteArray to_native(const QString& path) {
    if (qt_reaches(path)) return QFile::encodeName(path);
    QByteArray name;
    qsizetype at = 0;
    while (at < path.size()) {
        qsizetype run = at;
        while (run < path.size() && !is_escape(path[run].unicode())) ++run;
        name += QStringView(path).mid(at, run - at).toUtf8();
        if (run < path.size()) name += char(path[run++].unicode() - escape_base);
        at = run;
    }
    return name;
}

QString from_url(const QUrl& url) {
    const QString path = url.toLocalFile();
    // A link to another host ("file://host/folder") stays as Qt gives it ("//host/folder").
    if (!url.host().isEmpty() || !path.contains(QChar::ReplacementCharacter)) return path;
    // toLatin1 loses nothing, as the fully encoded path is ASCII.
    return from_native(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString shown(const QString& path) {
    if (qt_reaches(path)) return path;
    QString text = path;
    for (QChar& c : text)
        if (is_escape(c.unicode())) c = QChar::ReplacementCharacter;
    return text;
}

bool qt_reaches(const QString& path) {
    for (const QChar c : path)
        if (is_escape(c.unicode())) return false;
    return true;
}

Facts examine(const QString& path) {
    Facts facts;
    struct stat st {};
    // Any failure of stat, not just a missing file, leaves exists false and the size 0; a link
    // whose target is gone counts as missing too.
    if (::stat(to_native(path).constData(), &st) != 0) return facts;
    facts.exists = true;
    facts.folder = S_ISDIR(st.st_mode);
    facts.regular = S_ISREG(st.st_mode);
    facts.size = qint64(st.st_size);
    return facts;
}

bool open(QFile& file, const QString& path, QIODevice::OpenMode mode) {
    if (qt_reaches(path)) {
        file.setFileName(path);
        return file.open(mode);
    }
    int fd;
    do {
        fd = ::open(to_native(path).constData(), open_flags(mode), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        // Saved because close may overwrite errno, which callers read for the reason.
        const int code = errno;
        ::close(fd);
        errno = code;
        return false;
    }
    return true;
}

bool size_is_exact(const QFile& file) {
    struct statfs fs {};
    // When the file system can't be identified, the reported size is taken as exact.
    if (::fstatfs(file.handle(), &fs) != 0) return true;
    // The kernel's magic numbers (linux/magic.h) of the file systems whose files are made as
    // they are read.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x9fa0:      // procfs
        case 0x62656572:  // sysfs
        case 0x64626720:  // debugfs
        case 0x74726163:  // tracefs
        case 0x27e0eb:    // cgroup
        case 0x63677270:  // cgroup2
        case 0x73636673:  // securityfs
        case 0x62656570:  // configfs
        case 0xcafe4a11:  // bpf
        case 0x6e736673:  // nsfs
            return false;
        default:
            return true;
    }
}

}  // namespace file_names
