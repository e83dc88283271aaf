// What a save must know of the file it replaces, and what it must give the new file, so that a
// save changes the file's content only: its owner, group, mode and other names stay. Also the
// few file calls a save makes, each answering with the system's code of its failure (0: done),
// so that every failure, a sync or a close as much as a write, is seen and named.
#pragma once

#include <QString>
#include <cstdint>

namespace save_target {

struct Target {
    long error = 0;            // why the file cannot be written, known before anything is written
    bool is_folder = false;    // the path names a folder
    bool not_regular = false;  // a pipe, a device or a socket: nothing a text is saved into
    bool exists = false;
    // More than one name links to the file: a new file put in its place would take one name
    // away from the others, so it is written into instead.
    bool in_place = false;
    unsigned long owner = 0, group = 0, mode = 0;  // where the system has them
};

// The file at `path`, its symbolic links followed, as it is before the save.
Target examine(const QString& path);

// A file descriptor, or a Windows HANDLE.
using Handle = std::intptr_t;
inline constexpr Handle no_handle = -1;

// Opens the existing file at `path` for writing into it, without truncating it and without
// waiting (a pipe with no reader would hold the caller until one came). `not_regular` is set,
// and nothing opened, for anything but a regular file.
long open_existing(const QString& path, Handle& handle, bool& not_regular);
// Makes a new file at `path`, failing where anything is there already; readable by the user
// alone when `private_to_user` (a copy of a text that may be private, in a folder of others).
long create_new(const QString& path, bool private_to_user, Handle& handle);
// Whether the failure `code` of create_new means that a file of that name exists.
bool already_exists(long code);
// Writes all of `size` bytes at the current position.
long write(Handle handle, const char* data, std::int64_t size);
// Makes what was written reach the disk.
long sync(Handle handle);
// Sets aside room on the disk for `length` bytes of the file without changing its length or its
// content, so that a full disk or a quota is met before a byte of the file changes. 0 also where
// the file system cannot reserve room.
long reserve(Handle handle, std::int64_t length);
// Moves to the start, to write the file again from there.
long rewind(Handle handle);
// Cuts or extends the file to `length` bytes.
long set_length(Handle handle, std::int64_t length);
long close(Handle handle);
// Deletes the file at `path`, if it can.
void remove(const QString& path);

// Gives the new file open as `handle` the owner, group and mode of `target`. False where the
// system does not allow it: the file is then written in place, which keeps them.
bool adopt(Handle handle, const Target& target);

// What stands on disk after replace failed.
enum class Left {
    old_file,   // `target` is the old file; `made` is still there, and of no more use
    new_file,   // `target` already names the new file, though the change may not be on disk
    made_only,  // `target` is gone (the system moved the old file aside); `made` holds the text
};

// Puts the closed file `made` in the place of `target` in one step, so that the name holds either
// the old file or the new one whatever happens, and makes the change reach the disk. On a
// failure, `left` says what stands on disk.
long replace(const QString& made, const QString& target, Left& left);

// Whether a failure to make a new file beside an existing one is one of rights (the folder may
// not be written to), so that writing the file in place may still work.
bool lacks_rights(long code);

}  // namespace save_target
