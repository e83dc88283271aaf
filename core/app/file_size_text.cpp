/*
 * Turns a byte count into a short Russian size text. Counts below 1024 stay exact and take the
 * matching word form; larger ones are divided down to a unit, rounded and given a decimal comma.
 */
#include "core/app/file_size_text.h"

#include <cmath>
#include <cstdio>

namespace file_size_text {

const char* bytes_word(std::uint64_t count) {
    const std::uint64_t last = count % 10;
    const std::uint64_t last_two = count % 100;
    // The last digit decides, except for 12 to 14: 22 and 104 take "байта", 12 and 112 take
    // "байт".
    if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return "байта";
    return "байт";
}

std::string format(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " " + bytes_word(bytes);
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    // Three significant digits; a value that rounds up to the next step is shown in it
    // (1023,99 КБ is "1,00 МБ", not "1024 КБ").
    int decimals = value < 10.0 ? 2 : value < 100.0 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded >= 1024.0 && unit < 5) {
        rounded = 1.0;
        decimals = 2;
        ++unit;
    } else if (rounded >= 100.0) {
        // Rounding may add a digit, so one decimal is dropped: 99.96 becomes "100", not "100,0",
        // and below, 9.996 becomes "10,0", not "10,00".
        decimals = 0;
    } else if (rounded >= 10.0 && decimals > 1) {
        decimals = 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    std::string out(text);
    for (char& c : out)
        if (c == '.') c = ',';
    return out + " " + units[unit];
}

}  // namespace file_size_text
