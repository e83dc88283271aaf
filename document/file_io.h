// What the error boxes of reading and writing say: the program's own descriptions, and what is
// refused before anything is read.
#pragma once

#include <QString>
#include <optional>

#include "document/file_names.h"

namespace file_io {

// The program's own descriptions.
QString folder_not_file();
QString not_a_regular_file();
QString too_large(qint64 max_bytes);
QString out_of_memory_loading();
QString out_of_memory_saving();

// The description of the failure just recorded on this thread (system_error::last): the program's
// own words for the common ones, the system's for the rest.
QString system_failure();

// Why the file `facts` tell of is not to be read, found from what the file system says of it before
// it is opened: a folder, anything but a regular file (opening a pipe waits for a writer, a
// device may never end), or more than `max_bytes`. Nothing when it may be read, and nothing for
// a path where nothing exists: the open then names the system's reason.
std::optional<QString> refusal(const file_names::Facts& facts, qint64 max_bytes);

}  // namespace file_io
