/*
 * Keeps failure codes in errno and describes them from the posix table first, then through
 * strerror.
 */
#include "document/system_error.h"

#include <cerrno>
#include <cstring>

#include "core/document/system_errors.h"

namespace system_error {

long last() {
    return errno;
}

void clear() {
    errno = 0;
}

QString describe(long code) {
    if (code == 0) return QStringLiteral("неизвестная ошибка");
    if (const auto own = system_errors::describe(system_errors::System::posix, code))
        return QString::fromUtf8(own->data(), qsizetype(own->size()));
    // strerror answers in the locale's encoding, unlike the table's UTF-8.
    return QString::fromLocal8Bit(std::strerror(int(code)));
}

}  // namespace system_error
