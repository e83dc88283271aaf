/*
 * Opens the path for its attributes alone and learns from that one handle whether it names a
 * folder, a read-only file or a file with several links.
 */
#include "document/save_target.h"

#include <windows.h>

#include <QFileDevice>

namespace save_target {

Target examine(const QString& path) {
    Target target;
    const std::wstring native = path.toStdWString();
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all; without it a folder would end
    // as a failed open, never reaching the is_folder branch.
    const HANDLE handle =
        ::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A missing file leaves error at 0 and exists false; a missing folder on the way
        // (ERROR_PATH_NOT_FOUND) is still an error.
        if (code != ERROR_FILE_NOT_FOUND) target.error = long(code);
        return target;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info);
    // Read before CloseHandle, which may replace the thread's last error.
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    if (!known) {
        target.error = long(code);
        return target;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        target.is_folder = true;
        return target;
    }
    target.exists = true;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        target.error = ERROR_ACCESS_DENIED;
        return target;
    }
    target.in_place = info.nNumberOfLinks > 1;
    return target;
}

// A file made in the folder takes the folder's inherited permissions; there is no owner to hand
// over as on other systems.
bool adopt(QFileDevice&, const Target&) {
    return true;
}

bool lacks_rights(long code) {
    return code == ERROR_ACCESS_DENIED;
}

}  // namespace save_target
