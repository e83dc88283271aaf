#include "document/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "document/file_names.h"

namespace save_target {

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

bool adopt(QFileDevice& file, const Target& target) {
    const int fd = file.handle();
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

bool lacks_rights(long code) {
    return code == EACCES || code == EPERM;
}

}  // namespace save_target
