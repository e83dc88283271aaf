#include "document/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "document/file_names.h"

namespace save_target {

namespace {

int fd_of(Handle handle) {
    return int(handle);
}

// A call that the delivery of a signal cut short is asked again.
template <typename Call>
long retried(Call call) {
    for (;;) {
        if (call() == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

Target examine(const QString& path) {
    Target target;
    const QByteArray native = file_names::to_native(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        // Nothing there yet is no failure: the file is made. A path that cannot lead anywhere
        // (a file as a folder, a name too long) is named now.
        if (errno != ENOENT) target.error = errno;
        return target;
    }
    if (S_ISDIR(st.st_mode)) {
        target.is_folder = true;
        return target;
    }
    target.exists = true;
    if (!S_ISREG(st.st_mode)) {
        target.not_regular = true;
        return target;
    }
    // Asked with the identity the file system uses for the write itself.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0) {
        target.error = errno;
        return target;
    }
    target.in_place = st.st_nlink > 1;
    target.owner = st.st_uid;
    target.group = st.st_gid;
    target.mode = st.st_mode & 07777;
    return target;
}

long open_existing(const QString& path, Handle& handle, bool& not_regular) {
    not_regular = false;
    // O_NONBLOCK: a pipe put at the path since it was examined fails at once (ENXIO without a
    // reader) instead of blocking until a reader comes, who would then be fed the text.
    const int fd = ::open(file_names::to_native(path).constData(),
                          O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) not_regular = true;
        return errno;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const long code = S_ISREG(st.st_mode) ? errno : 0;
        ::close(fd);
        not_regular = code == 0;
        return code != 0 ? code : EINVAL;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    return 0;
}

long create_new(const QString& path, bool private_to_user, Handle& handle) {
    const int fd =
        ::open(file_names::to_native(path).constData(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, private_to_user ? 0600 : 0666);
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

bool already_exists(long code) {
    return code == EEXIST;
}

long write(Handle handle, const char* data, std::int64_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd_of(handle), data, std::size_t(size));
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing, as on a full disk with some file systems, would loop.
        if (done == 0) return ENOSPC;
        data += done;
        size -= done;
    }
    return 0;
}

long sync(Handle handle) {
    return retried([&] { return ::fdatasync(fd_of(handle)); });
}

long reserve(Handle handle, std::int64_t length) {
    if (length <= 0) return 0;
    // FALLOC_FL_KEEP_SIZE: the blocks are taken, the file's length and bytes stay as they are,
    // so the old file is still whole if the rest of the save never comes.
    const long code =
        retried([&] { return ::fallocate(fd_of(handle), FALLOC_FL_KEEP_SIZE, 0, off_t(length)); });
    // A file system that cannot reserve is written without it: the copy covers a failure.
    if (code == EOPNOTSUPP || code == ENOSYS) return 0;
    return code;
}

long rewind(Handle handle) {
    return ::lseek(fd_of(handle), 0, SEEK_SET) == 0 ? 0 : errno;
}

long set_length(Handle handle, std::int64_t length) {
    return retried([&] { return ::ftruncate(fd_of(handle), off_t(length)); });
}

long close(Handle handle) {
    // Linux gives the descriptor back even when close fails, so it is never asked again.
    return ::close(fd_of(handle)) == 0 || errno == EINTR ? 0 : errno;
}

void remove(const QString& path) {
    ::unlink(file_names::to_native(path).constData());
}

bool adopt(Handle handle, const Target& target) {
    const int fd = fd_of(handle);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    if (st.st_uid != target.owner || st.st_gid != target.group) {
        // Only the part that differs is asked for: a user may give the file a group they belong
        // to, but never another owner.
        const uid_t owner = st.st_uid == target.owner ? uid_t(-1) : uid_t(target.owner);
        const gid_t group = st.st_gid == target.group ? gid_t(-1) : gid_t(target.group);
        if (::fchown(fd, owner, group) != 0) return false;
    }
    // After fchown, as a change of owner clears the set-user and set-group bits.
    return ::fchmod(fd, mode_t(target.mode)) == 0;
}

long replace(const QString& made, const QString& target, Left& left) {
    left = Left::old_file;
    if (::rename(file_names::to_native(made).constData(),
                 file_names::to_native(target).constData()) != 0)
        return errno;
    left = Left::new_file;
    // The new name is on the disk only once the folder is: a crash before would bring back the
    // old file, or, for a new one, no file at all.
    const QByteArray folder = file_names::to_native(QFileInfo(target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    long code = retried([&] { return ::fsync(fd); });
    ::close(fd);
    // Some file systems cannot sync a folder at all, and say so: nothing is lost for that.
    if (code == EINVAL || code == EOPNOTSUPP) code = 0;
    return code;
}

bool lacks_rights(long code) {
    return code == EACCES || code == EPERM;
}

}  // namespace save_target
