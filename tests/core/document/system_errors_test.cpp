/*
 * Checks the words system_errors::describe gives for a failure code, with one test for each row of
 * a table. A code has a meaning only together with the system it came from, so each row carries
 * both. Different codes may share one text, as ENOSPC and the two Windows codes for a full disk
 * do, while a code outside the table must give no text. The rows share no state, so they can run
 * in any order.
 */
#include "core/document/system_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

namespace {

using system_errors::System;

struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // ASCII letters, digits and underscores.
    const char* name;
    System system;
    // A posix row can use the errno macro, whose value may differ between platforms. No Windows
    // header is included here, so the ERROR_ names appear only as row names, beside their numbers.
    long code;
    std::optional<std::string_view> text;  // nothing: the system's own text is shown
};

// GoogleTest finds this by the namespace of Case; without it a failing row would be printed as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SystemErrors : public ::testing::TestWithParam<Case> {};

TEST_P(SystemErrors, HaveTheProgramsOwnWords) {
    // The texts must agree byte for byte. A row with nullopt passes only if describe gives
    // nothing: an empty text would fail it.
    EXPECT_EQ(system_errors::describe(GetParam().system, GetParam().code), GetParam().text);
}

constexpr auto posix = System::posix;
constexpr auto windows = System::windows;

// A table rather than the cases inside the macro: a line of it depends on the C library.
const Case codes[] = {
    Case{"ENAMETOOLONG", posix, ENAMETOOLONG, "слишком длинное имя файла или путь"},
    Case{"ERROR_FILENAME_EXCED_RANGE", windows, 206, "слишком длинное имя файла или путь"},
    Case{"EROFS", posix, EROFS, "диск или файловая система доступны только для чтения"},
    Case{"ERROR_WRITE_PROTECT", windows, 19,
         "диск или файловая система доступны только для чтения"},
    Case{"ENOTDIR", posix, ENOTDIR, "часть пути — не папка"},
    Case{"ERROR_DIRECTORY", windows, 267, "часть пути — не папка"},
    Case{"EACCES", posix, EACCES, "доступ запрещён"},
    Case{"ERROR_ACCESS_DENIED", windows, 5, "доступ запрещён"},
    Case{"EPERM", posix, EPERM, "операция не разрешена"},
    Case{"ENOSPC", posix, ENOSPC, "на диске не осталось места"},
    Case{"ERROR_DISK_FULL", windows, 112, "на диске не осталось места"},
    Case{"ERROR_HANDLE_DISK_FULL", windows, 39, "на диске не осталось места"},
#ifdef EDQUOT  // MinGW's errno.h has no EDQUOT
    Case{"EDQUOT", posix, EDQUOT, "превышена дисковая квота"},
#endif
    Case{"ERROR_DISK_QUOTA_EXCEEDED", windows, 1295, "превышена дисковая квота"},
    Case{"ENOENT", posix, ENOENT, "нет такого файла или папки"},
    Case{"ERROR_FILE_NOT_FOUND", windows, 2, "нет такого файла или папки"},
    Case{"ERROR_PATH_NOT_FOUND", windows, 3, "нет такого файла или папки"},
    Case{"EISDIR", posix, EISDIR, "это папка, а не файл"},
    Case{"EIO", posix, EIO, "ошибка ввода-вывода"},
    Case{"ERROR_CRC", windows, 23, "ошибка ввода-вывода"},
    Case{"EEXIST", posix, EEXIST, "файл уже существует"},
    Case{"ERROR_ALREADY_EXISTS", windows, 183, "файл уже существует"},
    Case{"ETXTBSY", posix, ETXTBSY, "файл занят другой программой"},
    Case{"ERROR_SHARING_VIOLATION", windows, 32, "файл занят другой программой"},
    Case{"ERROR_LOCK_VIOLATION", windows, 33, "файл занят другой программой"},
    Case{"ERROR_INVALID_NAME", windows, 123, "недопустимое имя файла"},
    Case{"ELOOP", posix, ELOOP, "слишком много символических ссылок в пути"},
    Case{"EMFILE", posix, EMFILE, "открыто слишком много файлов"},
    Case{"ENOMEM", posix, ENOMEM, "не хватает памяти"},
    Case{"EFBIG", posix, EFBIG, "файл слишком велик для этой файловой системы"},
    // The same number means different things to the two systems: 5 is EIO to one and
    // ERROR_ACCESS_DENIED to the other.
    Case{"EIO_is_not_access_denied", posix, 5, "ошибка ввода-вывода"},
    Case{"ERROR_ACCESS_DENIED_is_not_EIO", windows, EIO, "доступ запрещён"},
    // Outside the table, and no failure at all.
    Case{"EPIPE", posix, EPIPE, std::nullopt},
    Case{"ERROR_INVALID_FUNCTION", windows, 1, std::nullopt},
    Case{"no_code_posix", posix, 0, std::nullopt},
    Case{"no_code_windows", windows, 0, std::nullopt},
};

// ValuesIn takes the length from the array, so the EDQUOT row can drop out without a change here.
INSTANTIATE_TEST_SUITE_P(Codes, SystemErrors, ::testing::ValuesIn(codes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
