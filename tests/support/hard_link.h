// A second name for an existing file (a hard link), for the tests of the saves that must keep
// every name of a file pointing at the same data.
#pragma once

#include <QString>

// Whether `link` now names the file at `existing`.
bool make_hard_link(const QString& existing, const QString& link);
