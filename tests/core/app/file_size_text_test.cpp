// File sizes in the file dialogs: Russian plurals of "байт" and units of 1024 with a decimal
// comma.
#include "core/app/file_size_text.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    const char* name;
    // 64 bits wide, so that the top case, UINT64_MAX, fits.
    std::uint64_t bytes;
    const char* text;
};

class FileSizeText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeText, Formats) {
    EXPECT_EQ(file_size_text::format(GetParam().bytes), GetParam().text);
}

// Plurals follow the last two digits: 21 takes the form of 1, but 11 does not, and 112 goes with
// 12, not with 2. From 1024 up, three significant digits are shown, and rounding comes before the
// choice of decimals and unit: 10235 / 1024 is 9.995, shown as "10,0" rather than "10,00", and
// 1048575 bytes, just under 1024 КБ, become "1,00 МБ".
INSTANTIATE_TEST_SUITE_P(
    Sizes, FileSizeText,
    ::testing::Values(
        SizeCase{"zero", 0, "0 байт"}, SizeCase{"one", 1, "1 байт"}, SizeCase{"two", 2, "2 байта"},
        SizeCase{"four", 4, "4 байта"}, SizeCase{"five", 5, "5 байт"},
        SizeCase{"eleven", 11, "11 байт"}, SizeCase{"twelve", 12, "12 байт"},
        SizeCase{"fourteen", 14, "14 байт"}, SizeCase{"twenty_one", 21, "21 байт"},
        SizeCase{"twenty_two", 22, "22 байта"}, SizeCase{"hundred_twelve", 112, "112 байт"},
        SizeCase{"hundred_twenty_three", 123, "123 байта"},
        SizeCase{"six_hundred_twenty_nine", 629, "629 байт"},
        SizeCase{"largest_in_bytes", 1023, "1023 байта"}, SizeCase{"one_kilobyte", 1024, "1,00 КБ"},
        SizeCase{"kilobyte_and_a_bit", 1116, "1,09 КБ"},
        SizeCase{"tens_of_kilobytes", 12595, "12,3 КБ"},
        SizeCase{"hundreds_of_kilobytes", 512000, "500 КБ"},
        SizeCase{"rounds_up_to_ten", 10235, "10,0 КБ"},
        SizeCase{"rounds_up_to_the_next_unit", 1048575, "1,00 МБ"},
        SizeCase{"megabytes", 100u * 1024 * 1024, "100 МБ"},
        SizeCase{"gigabytes", 5ull * 1024 * 1024 * 1024 + 1, "5,00 ГБ"},
        SizeCase{"terabytes", 3ull << 40, "3,00 ТБ"}, SizeCase{"largest", UINT64_MAX, "16,0 ЭБ"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
