/*
 * Makes the link with POSIX link(), on names in Qt's file-name encoding.
 */
#include <unistd.h>

#include <QFile>

#include "support/hard_link.h"

bool make_hard_link(const QString& existing, const QString& link) {
    // The parameter `link` hides the function, hence the `::`.
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) ==
           0;
}
