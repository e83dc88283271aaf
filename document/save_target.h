// What a save must know of the file it replaces, and what it must give the new file, so that a
// save changes the file's content only: its owner, group, mode and other names stay.
#pragma once

#include <QString>

class QFileDevice;

namespace save_target {

struct Target {
    long error = 0;          // why the file cannot be written, known before anything is written
    bool is_folder = false;  // the path names a folder
    bool exists = false;
    // More than one name links to the file: a new file put in its place would take one name
    // away from the others, so it is written into instead.
    bool in_place = false;
    unsigned long owner = 0, group = 0, mode = 0;  // where the system has them
};

// The file at `path`, its symbolic links followed, as it is before the save.
Target examine(const QString& path);

// Gives the new file open as `file` the owner, group and mode of `target`. False where the
// system does not allow it: the file is then written in place, which keeps them.
bool adopt(QFileDevice& file, const Target& target);

// Whether a failure to make a new file beside an existing one is one of rights (the folder may
// not be written to), so that writing the file in place may still work.
bool lacks_rights(long code);

}  // namespace save_target
