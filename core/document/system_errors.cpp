/*
 * Turns a numeric file-system failure into a fixed Russian phrase by searching one constant table.
 * Each row pairs a phrase with a list of errno values and a list of Windows codes; describe picks
 * the list by its system argument and scans the rows in order. Nothing is allocated or changed by
 * a lookup.
 */
#include "core/document/system_errors.h"

#include <cerrno>

namespace system_errors {

namespace {

// Windows error codes by their documented values, so that the table builds and is tested on any
// system.
enum : long {
    error_file_not_found = 2,
    error_path_not_found = 3,
    error_too_many_open_files = 4,
    error_access_denied = 5,
    error_not_enough_memory = 8,
    error_outofmemory = 14,
    error_invalid_drive = 15,
    error_write_protect = 19,
    error_not_ready = 21,
    error_crc = 23,
    error_sector_not_found = 27,
    error_write_fault = 29,
    error_read_fault = 30,
    error_gen_failure = 31,
    error_sharing_violation = 32,
    error_lock_violation = 33,
    error_handle_disk_full = 39,
    error_bad_netpath = 53,
    error_network_access_denied = 65,
    error_bad_net_name = 67,
    error_file_exists = 80,
    error_disk_full = 112,
    error_invalid_name = 123,
    error_bad_pathname = 161,
    error_already_exists = 183,
    error_filename_exced_range = 206,
    error_file_too_large = 223,
    error_directory = 267,
    error_operation_aborted = 995,
    error_io_device = 1117,
    error_user_mapped_file = 1224,
    error_disk_quota_exceeded = 1295,
    error_privilege_not_held = 1314,
    error_cant_resolve_filename = 1921,
};

// Each list ends at its first 0, which no failure has as its code.
struct Row {
    // Views a string literal, so what describe returns stays valid for the whole run.
    std::string_view text;
    long posix[6];
    // Six codes leave no closing 0, as in the row with error_crc; the loop in describe then stops
    // at the array's end.
    long windows[6];
};

// The first row holding a code wins. An empty list starts with 0 and never matches, as on the
// Windows side of EISDIR. EDQUOT and ENOMEDIUM are not defined everywhere; without them only the
// POSIX half of their rows is empty.
const Row rows[] = {
    {"слишком длинное имя файла или путь", {ENAMETOOLONG}, {error_filename_exced_range}},
    {"диск или файловая система доступны только для чтения", {EROFS}, {error_write_protect}},
    {"часть пути — не папка", {ENOTDIR}, {error_directory}},
    {"доступ запрещён", {EACCES}, {error_access_denied, error_network_access_denied}},
    {"операция не разрешена", {EPERM}, {error_privilege_not_held}},
    {"на диске не осталось места", {ENOSPC}, {error_disk_full, error_handle_disk_full}},
#ifdef EDQUOT
    {"превышена дисковая квота", {EDQUOT}, {error_disk_quota_exceeded}},
#else
    {"превышена дисковая квота", {}, {error_disk_quota_exceeded}},
#endif
    {"нет такого файла или папки",
     {ENOENT},
     {error_file_not_found, error_path_not_found, error_invalid_drive, error_bad_netpath,
      error_bad_net_name}},
    {"это папка, а не файл", {EISDIR}, {}},
    {"ошибка ввода-вывода",
     {EIO},
     {error_crc, error_sector_not_found, error_write_fault, error_read_fault, error_gen_failure,
      error_io_device}},
    {"файл уже существует", {EEXIST}, {error_file_exists, error_already_exists}},
    {"файл занят другой программой",
     {ETXTBSY, EBUSY},
     {error_sharing_violation, error_lock_violation, error_user_mapped_file}},
    {"недопустимое имя файла", {EILSEQ}, {error_invalid_name, error_bad_pathname}},
    {"слишком много символических ссылок в пути", {ELOOP}, {error_cant_resolve_filename}},
    {"открыто слишком много файлов", {EMFILE, ENFILE}, {error_too_many_open_files}},
    {"не хватает памяти", {ENOMEM}, {error_not_enough_memory, error_outofmemory}},
    {"файл слишком велик для этой файловой системы", {EFBIG}, {error_file_too_large}},
#ifdef ENOMEDIUM
    {"устройство не готово", {ENOMEDIUM}, {error_not_ready}},
#else
    {"устройство не готово", {}, {error_not_ready}},
#endif
    {"операция прервана", {EINTR}, {error_operation_aborted}},
};

}  // namespace

// One number can mean different things: 5 is access denied on Windows but EIO on Linux. Windows
// code 39 passes five rows and matches the second entry of the sixth, {112, 39}.
std::optional<std::string_view> describe(System system, long code) {
    for (const Row& row : rows) {
        const auto& codes = system == System::posix ? row.posix : row.windows;
        for (const long known : codes) {
            // Unused slots are zero, so stopping here also makes code 0 give nothing.
            if (known == 0) break;
            if (known == code) return row.text;
        }
    }
    return std::nullopt;
}

}  // namespace system_errors
