/*
 * Makes the link with CreateHardLinkW, from wide paths with native separators.
 */
#include <windows.h>

#include <QDir>

#include "support/hard_link.h"

bool make_hard_link(const QString& existing, const QString& link) {
    const std::wstring to = QDir::toNativeSeparators(existing).toStdWString();
    const std::wstring name = QDir::toNativeSeparators(link).toStdWString();
    // The new name goes first here, the existing file second.
    return CreateHardLinkW(name.c_str(), to.c_str(), nullptr) != 0;
}
