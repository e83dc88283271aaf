#include "document/save_target.h"

#include <windows.h>

#include <QDir>
#include <algorithm>

namespace save_target {

namespace {

HANDLE handle_of(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

long last_code() {
    const DWORD code = ::GetLastError();
    return code != 0 ? long(code) : long(ERROR_GEN_FAILURE);
}

}  // namespace

Target examine(const QString& path) {
    Target target;
    const HANDLE handle =
        ::CreateFileW(native(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) target.error = long(code);
        return target;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info);
    const DWORD code = ::GetLastError();
    // A device or a pipe (NUL, COM1, \\.\pipe\...) has no file information to speak of, and is
    // not a disk file.
    const bool on_disk = ::GetFileType(handle) == FILE_TYPE_DISK;
    ::CloseHandle(handle);
    if (!on_disk) {
        target.exists = true;
        target.not_regular = true;
        return target;
    }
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

long open_existing(const QString& path, Handle& handle, bool& not_regular) {
    not_regular = false;
    // Shared as a plain write would share it (a log another program appends to stays
    // writable). Opening a pipe does not wait on Windows: a busy one fails with ERROR_PIPE_BUSY.
    // GENERIC_WRITE alone does not include FILE_READ_ATTRIBUTES, without which GetFileSizeEx
    // (in reserve) is refused with ERROR_ACCESS_DENIED.
    const HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_PIPE_BUSY) not_regular = true;
        return long(code);
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        not_regular = true;
        return ERROR_INVALID_FUNCTION;
    }
    handle = reinterpret_cast<Handle>(h);
    return 0;
}

// The file takes the folder's inherited permissions; the user's temporary folder is the user's
// own, so a copy there is private without more.
long create_new(const QString& path, bool, Handle& handle) {
    const HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_code();
    handle = reinterpret_cast<Handle>(h);
    return 0;
}

bool already_exists(long code) {
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

long write(Handle handle, const char* data, std::int64_t size) {
    while (size > 0) {
        // WriteFile takes a DWORD: at most 1 GB a call.
        const DWORD step = DWORD(std::min<std::int64_t>(size, std::int64_t(1) << 30));
        DWORD done = 0;
        if (!::WriteFile(handle_of(handle), data, step, &done, nullptr)) return last_code();
        if (done == 0) return ERROR_DISK_FULL;
        data += done;
        size -= done;
    }
    return 0;
}

long sync(Handle handle) {
    return ::FlushFileBuffers(handle_of(handle)) ? 0 : last_code();
}

long reserve(Handle handle, std::int64_t length) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_of(handle), &size)) return last_code();
    // An allocation below the end of the file would cut it: only growth is asked for, which
    // keeps the length and the bytes and takes the clusters now.
    if (length <= size.QuadPart) return 0;
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = length;
    if (::SetFileInformationByHandle(handle_of(handle), FileAllocationInfo, &allocation,
                                     sizeof allocation))
        return 0;
    const DWORD code = ::GetLastError();
    // File systems that cannot set aside room (some network shares) are written without it, and
    // so is a system without the call (Wine 8 answers FileAllocationInfo with
    // ERROR_CALL_NOT_IMPLEMENTED): the complete copy on disk already keeps the text whole.
    if (code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
        code == ERROR_INVALID_FUNCTION || code == ERROR_CALL_NOT_IMPLEMENTED)
        return 0;
    return long(code);
}

long rewind(Handle handle) {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(handle_of(handle), start, nullptr, FILE_BEGIN) ? 0 : last_code();
}

long set_length(Handle handle, std::int64_t length) {
    LARGE_INTEGER end{};
    end.QuadPart = length;
    if (!::SetFilePointerEx(handle_of(handle), end, nullptr, FILE_BEGIN)) return last_code();
    return ::SetEndOfFile(handle_of(handle)) ? 0 : last_code();
}

long close(Handle handle) {
    return ::CloseHandle(handle_of(handle)) ? 0 : last_code();
}

void remove(const QString& path) {
    ::DeleteFileW(native(path).c_str());
}

// A file made in the folder takes the folder's inherited permissions; there is no owner to hand
// over as on other systems. ReplaceFileW gives it the old file's own at the end.
bool adopt(Handle, const Target&) {
    return true;
}

long replace(const QString& made, const QString& target, Left& left) {
    left = Left::old_file;
    const std::wstring from = native(made), to = native(target);
    // ReplaceFileW carries the old file's security descriptor, attributes, alternate streams and
    // creation time over to the new one, which a rename would lose.
    if (::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr))
        return 0;
    const DWORD code = ::GetLastError();
    // The replacement could not take the name after the old file was moved out of it (deleted,
    // without a backup name, or left under another name): the name is free, and the new file is
    // put there by a rename.
    const bool name_free =
        code == ERROR_UNABLE_TO_MOVE_REPLACEMENT || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
    // Everything else leaves both files as they were: a file system without ReplaceFileW (FAT,
    // some shares), a new file where none was, a file another program holds. Renamed over the
    // old file then, as before; write-through, so that the rename is on disk when it returns.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const long moved = last_code();
    if (name_free) left = Left::made_only;
    return moved;
}

bool lacks_rights(long code) {
    return code == ERROR_ACCESS_DENIED;
}

}  // namespace save_target
