// windows.h first: shellapi.h builds on its types.
#include <windows.h>

#include <shellapi.h>

#include <QString>

#include "app/console.h"

QStringList process_arguments(int, char**) {
    // argv holds the command line in the ANSI code page, which loses any name outside it.
    QStringList arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 1; i < count; ++i) arguments.append(QString::fromWCharArray(wide[i]));
    LocalFree(wide);
    return arguments;
}

void write_to_console(std::string_view utf8) {
    // A GUI-subsystem program starts without a console; the one of the shell that started it
    // can be borrowed. A redirected output is a plain handle and takes the bytes as they are.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        out = GetStdHandle(STD_OUTPUT_HANDLE);
        if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        const std::wstring wide = text.toStdWString();
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}
