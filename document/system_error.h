// The code of a failure of the file system as the platform gives it, and the description a user
// reads for it: the program's own from the table in system_errors, else the system's own text.
#pragma once

#include <QString>

namespace system_error {

// The last failure on this thread: errno, or GetLastError on Windows. 0: none recorded.
long last();
// Forgets it, so that a failure with no system call behind it is not given a stale code.
void clear();
// The description of `code`: "неизвестная ошибка" for 0.
QString describe(long code);

}  // namespace system_error
