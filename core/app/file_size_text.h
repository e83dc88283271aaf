// A file's size as the file dialogs show it, in Russian: "1 байт", "3 байта", "629 байт",
// "1,09 КБ", "12,3 МБ", "100 ГБ" (units of 1024, three significant digits, decimal comma).
#pragma once

#include <cstdint>
#include <string>

namespace file_size_text {

// The Russian word for `count` bytes: "байт" (1, 21, 5, 11-14...) or "байта" (2-4, 22-24...).
const char* bytes_word(std::uint64_t count);

std::string format(std::uint64_t bytes);

}  // namespace file_size_text
