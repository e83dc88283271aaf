/*
 * Keeps failure codes in the thread's last Windows error and describes them from the windows table
 * first, then through FormatMessageW.
 */
#include "document/system_error.h"

#include <windows.h>

#include "core/document/system_errors.h"

namespace system_error {

long last() {
    return long(::GetLastError());
}

void clear() {
    ::SetLastError(0);
}

QString describe(long code) {
    if (code == 0) return QStringLiteral("неизвестная ошибка");
    if (const auto own = system_errors::describe(system_errors::System::windows, code))
        return QString::fromUtf8(own->data(), qsizetype(own->size()));
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // System messages usually end in a line break, which trimmed() drops; length 0 means no
    // message was found, so the number is shown.
    QString out = length ? QString::fromWCharArray(text, int(length)).trimmed()
                         : QStringLiteral("ошибка %1").arg(code);
    if (text) ::LocalFree(text);
    return out;
}

}  // namespace system_error
