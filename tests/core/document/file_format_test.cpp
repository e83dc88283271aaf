/*
 * Tests the steps a text file goes through on load and save, on byte strings in memory: UTF-8
 * validation, line breaks turned into LF, LF turned back into a separator, and the base name of a
 * path. Tables pin exact results, including the Russian wording and byte offset of each fault.
 * Sweeps then push faults through positions around word edges, and seeded random tests compare
 * with ICU or with a simple byte-by-byte model. find_utf8_error only reads; normalise_line_breaks
 * works in place and returns a new length, which the caller has to apply itself.
 */
#include "core/document/file_format.h"

#include "core/utf8.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using file_format::find_utf8_error;

#ifdef _WIN32
// Used for the expected text of the "platform" row, whose separator comes from
// platform_line_separator(). Deciding it here keeps the expectation independent of the function
// being tested.
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

std::string hex(char byte) {
    char buf[8];
    // The cast matters where char is signed: 0xD0 would otherwise be passed as a negative int and
    // print as 0xFFFFFFD0. "0x", two digits and the NUL take 5 of the 8 bytes.
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned char>(byte));
    return buf;
}

// String literals with embedded NULs and high bytes, without strlen cutting them short.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    // Only the low eight bits survive the cast, so each value has to be in the range 0 to 0xFF.
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Well-formed input

struct ValidCase {
    const char* name;
    std::string input;
};

// gtest finds this overload through the type of its argument and prints the case by name, where
// its default would dump the raw bytes of the input.
void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Valid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(Utf8Valid, HasNoError) {
    const auto error = find_utf8_error(GetParam().input);
    // The message is evaluated only when the check fails, and then error does hold a value, so
    // reading its description is valid.
    EXPECT_FALSE(error.has_value()) << error->description;
}

// The rows sit at both ends of the two-, three- and four-byte ranges and on both sides of the
// surrogate gap, where a limit that is off by one shows up: ED 9F BF is the last value before the
// gap and EE 80 80 the first after it.
INSTANTIATE_TEST_SUITE_P(
    FileFormat, Utf8Valid,
    ::testing::Values(ValidCase{"empty", ""}, ValidCase{"ascii", "def main():\n    return 0\n"},
                      ValidCase{"last_one_byte_U007F", bytes({0x7F})},
                      ValidCase{"first_two_byte_U0080", bytes({0xC2, 0x80})},
                      ValidCase{"last_two_byte_U07FF", bytes({0xDF, 0xBF})},
                      ValidCase{"first_three_byte_U0800", bytes({0xE0, 0xA0, 0x80})},
                      ValidCase{"before_surrogates_UD7FF", bytes({0xED, 0x9F, 0xBF})},
                      ValidCase{"after_surrogates_UE000", bytes({0xEE, 0x80, 0x80})},
                      ValidCase{"last_three_byte_UFFFF", bytes({0xEF, 0xBF, 0xBF})},
                      ValidCase{"first_four_byte_U10000", bytes({0xF0, 0x90, 0x80, 0x80})},
                      ValidCase{"last_code_point_U10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF})},
                      ValidCase{"byte_order_mark", bytes({0xEF, 0xBB, 0xBF, 'a'})},
                      ValidCase{"nul_bytes", bytes({0x00, 'a', 0x00, 0x00, 'b', 0x00})},
                      ValidCase{"cyrillic", "Привет, мир! Съешь же ещё этих мягких булок"},
                      ValidCase{"mixed_widths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFormat, ByteOrderMarkIsNotStripped) {
    // The validator only reads; the BOM must survive normalisation as the first three bytes too.
    std::string text = bytes({0xEF, 0xBB, 0xBF, 'x', '\r', '\n'});
    EXPECT_FALSE(find_utf8_error(text).has_value());
    // The string keeps its old size until this resize cuts off what lies behind the new end. Here
    // the six bytes become five, as CR LF shrinks to LF.
    text.resize(file_format::normalise_line_breaks(text.data(), text.size()));
    EXPECT_EQ(text, bytes({0xEF, 0xBB, 0xBF, 'x', '\n'}));
}

// ---------------------------------------------------------------------------------------------
// Ill-formed input: the kind, the offset and the exact wording of the first fault

struct InvalidCase {
    const char* name;
    std::string input;
    // Zero-based byte offset of the start of the faulty sequence, not of the byte that gave it
    // away. For C3 61 it is 0, the place of the lead byte, though the fault shows at byte 1.
    std::size_t offset;
    const char* description;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Invalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(Utf8Invalid, ReportsFirstFault) {
    const auto& c = GetParam();
    const auto error = find_utf8_error(c.input);
    // The lines below read through error, so the test has to end here when there is none.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->offset, c.offset);
    EXPECT_EQ(error->description, c.description);
}

// The rows also settle which fault is named when two would fit. E0 80 at the end is called
// overlong, not cut short, since its second byte already proves it; C0 80 is an invalid byte, not
// an overlong form. In an incomplete sequence the message lists the lead byte, the continuation
// bytes read so far and the byte that broke it.
INSTANTIATE_TEST_SUITE_P(
    FileFormat, Utf8Invalid,
    ::testing::Values(
        // A continuation byte with no lead.
        InvalidCase{"stray_80", bytes({0x80}), 0,
                    "байт продолжения UTF-8 0x80 без ведущего байта в позиции 0"},
        InvalidCase{"stray_BF_after_ascii", bytes({'a', 'b', 0xBF}), 2,
                    "байт продолжения UTF-8 0xBF без ведущего байта в позиции 2"},
        InvalidCase{"extra_continuation", bytes({0xC3, 0xA9, 0xA9}), 2,
                    "байт продолжения UTF-8 0xA9 без ведущего байта в позиции 2"},
        // Bytes that never occur in UTF-8.
        InvalidCase{"C0_overlong_lead", bytes({0xC0, 0x80}), 0,
                    "недопустимый байт UTF-8 0xC0 в позиции 0"},
        InvalidCase{"C1_overlong_lead", bytes({'x', 0xC1, 0xBF}), 1,
                    "недопустимый байт UTF-8 0xC1 в позиции 1"},
        InvalidCase{"F5_lead_above_max", bytes({'a', 'b', 0xF5, 0x80, 0x80, 0x80}), 2,
                    "недопустимый байт UTF-8 0xF5 в позиции 2"},
        InvalidCase{"F8", bytes({0xF8}), 0, "недопустимый байт UTF-8 0xF8 в позиции 0"},
        InvalidCase{"FE", bytes({0xFE}), 0, "недопустимый байт UTF-8 0xFE в позиции 0"},
        InvalidCase{"FF", bytes({'a', 'b', 0xFF}), 2, "недопустимый байт UTF-8 0xFF в позиции 2"},
        // A lead byte followed too soon by a byte that is not a continuation byte.
        InvalidCase{"two_byte_then_lead", bytes({0xCF, 0xF0}), 0,
                    "неполная последовательность UTF-8 в позиции 0: за ведущим байтом 0xCF "
                    "следует 0xF0"},
        InvalidCase{"two_byte_then_ascii", bytes({0xC3, 'a'}), 0,
                    "неполная последовательность UTF-8 в позиции 0: за ведущим байтом 0xC3 "
                    "следует 0x61"},
        InvalidCase{"three_byte_then_lead", bytes({0xE2, 0x82, 0xE2, 0x82, 0xAC}), 0,
                    "неполная последовательность UTF-8 в позиции 0: за ведущим байтом 0xE2 и "
                    "байтом продолжения 0x82 следует 0xE2"},
        InvalidCase{"four_byte_then_ascii", bytes({0xF0, 0x9F, 0x98, 'x'}), 0,
                    "неполная последовательность UTF-8 в позиции 0: за ведущим байтом 0xF0 и "
                    "байтами продолжения 0x9F 0x98 следует 0x78"},
        InvalidCase{"four_byte_second_not_continuation", bytes({0xF1, 'x', 0x80, 0x80}), 0,
                    "неполная последовательность UTF-8 в позиции 0: за ведущим байтом 0xF1 "
                    "следует 0x78"},
        InvalidCase{"three_byte_then_nul", bytes({'z', 0xE0, 0xA0, 0x00}), 1,
                    "неполная последовательность UTF-8 в позиции 1: за ведущим байтом 0xE0 и "
                    "байтом продолжения 0xA0 следует 0x00"},
        // Cut short by the end of the bytes: only there is a sequence truncated.
        InvalidCase{"two_byte_at_end", bytes({'a', 0xC3}), 1,
                    "последовательность UTF-8 в позиции 1 обрывается в конце файла после "
                    "ведущего байта 0xC3"},
        InvalidCase{"three_byte_one_missing_at_end", bytes({'1', '2', '3', 0xE2, 0x82}), 3,
                    "последовательность UTF-8 в позиции 3 обрывается в конце файла после "
                    "ведущего байта 0xE2 и байта продолжения 0x82"},
        InvalidCase{"three_byte_lead_only_at_end", bytes({0xE2}), 0,
                    "последовательность UTF-8 в позиции 0 обрывается в конце файла после "
                    "ведущего байта 0xE2"},
        InvalidCase{"four_byte_one_missing_at_end",
                    bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xF0, 0x9F, 0x98}), 7,
                    "последовательность UTF-8 в позиции 7 обрывается в конце файла после "
                    "ведущего байта 0xF0 и байтов продолжения 0x9F 0x98"},
        // Longer forms of values that have a shorter one.
        InvalidCase{"overlong_nul_3", bytes({'a', 'b', 'c', 0xE0, 0x80, 0x80}), 3,
                    "избыточно длинная последовательность UTF-8 в позиции 3"},
        InvalidCase{"overlong_U07FF_3", bytes({0xE0, 0x9F, 0xBF}), 0,
                    "избыточно длинная последовательность UTF-8 в позиции 0"},
        InvalidCase{"overlong_UFFFF_4", bytes({0xF0, 0x8F, 0xBF, 0xBF}), 0,
                    "избыточно длинная последовательность UTF-8 в позиции 0"},
        InvalidCase{"overlong_nul_4", bytes({'z', 0xF0, 0x80, 0x80, 0x80}), 1,
                    "избыточно длинная последовательность UTF-8 в позиции 1"},
        InvalidCase{"overlong_prefix_at_end", bytes({0xE0, 0x80}), 0,
                    "избыточно длинная последовательность UTF-8 в позиции 0"},
        // UTF-16 surrogates have no UTF-8 form.
        InvalidCase{"first_surrogate_UD800", bytes({0xED, 0xA0, 0x80}), 0,
                    "недопустимый в UTF-8 суррогатный код в позиции 0"},
        InvalidCase{"low_surrogate_UDC00", bytes({'a', 0xED, 0xB0, 0x80}), 1,
                    "недопустимый в UTF-8 суррогатный код в позиции 1"},
        InvalidCase{"last_surrogate_UDFFF", bytes({0xED, 0xBF, 0xBF}), 0,
                    "недопустимый в UTF-8 суррогатный код в позиции 0"},
        InvalidCase{"surrogate_pair_cesu", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), 0,
                    "недопустимый в UTF-8 суррогатный код в позиции 0"},
        // Beyond the last code point.
        InvalidCase{"U110000", bytes({'a', 'b', 'c', 'd', 'e', 0xF4, 0x90, 0x80, 0x80}), 5,
                    "последовательность UTF-8 со значением больше U+10FFFF в позиции 5"},
        InvalidCase{"U13FFFF", bytes({0xF4, 0xBF, 0xBF, 0xBF}), 0,
                    "последовательность UTF-8 со значением больше U+10FFFF в позиции 0"},
        // Only the first of several faults counts, and valid text before it is skipped over.
        InvalidCase{"first_of_two", bytes({0xC3, 0xA9, 0xFF, 0x80}), 2,
                    "недопустимый байт UTF-8 0xFF в позиции 2"},
        InvalidCase{"after_bom", bytes({0xEF, 0xBB, 0xBF, 0xC0}), 3,
                    "недопустимый байт UTF-8 0xC0 в позиции 3"},
        InvalidCase{"after_nul", bytes({0x00, 0x00, 0x80}), 2,
                    "байт продолжения UTF-8 0x80 без ведущего байта в позиции 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFormat, Utf8ErrorOffsetBeyondTheFirstWords) {
    // Offsets far into the file must be reported in full, not as a position within a word.
    std::string text(1'000'003, 'a');
    // One more byte follows the fault, so it is not at the very end of the text. The message must
    // give the position in plain digits without grouping, 1000001.
    text[1'000'001] = static_cast<char>(0xFF);
    const auto error = find_utf8_error(text);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->offset, 1'000'001u);
    EXPECT_EQ(error->description, "недопустимый байт UTF-8 0xFF в позиции 1000001");
}

TEST(FileFormat, Utf8FaultAtEveryPositionAcrossWordBoundaries) {
    // The ASCII fast path reads 8 and 32 bytes at a time; a fault in any lane, and a sequence
    // straddling two words, must be seen exactly where it is.
    struct Insert {
        std::string seq;
        bool valid;
    };
    // The two valid inserts guard against false alarms at the same positions where the three
    // broken ones must be caught.
    const std::vector<Insert> inserts = {{bytes({0xE2, 0x82, 0xAC}), true},
                                         {bytes({0xF0, 0x9F, 0x98, 0x80}), true},
                                         {bytes({0x80}), false},
                                         {bytes({0xED, 0xA0, 0x80}), false},
                                         {bytes({0xF4, 0x90, 0x80, 0x80}), false}};
    for (const auto& ins : inserts) {
        // Positions 0 to 70 pass through two full 32-byte words and into a third, so each lane of
        // both word sizes is hit more than once.
        for (std::size_t pos = 0; pos <= 70; ++pos) {
            // The tail decides how much text is left behind the insert: with 0 the insert ends the
            // input, and with 40 there is room for another full 32-byte word.
            for (std::size_t tail : {0u, 1u, 7u, 40u}) {
                std::string text(pos, 'x');
                text += ins.seq;
                text.append(tail, 'y');
                const auto error = find_utf8_error(text);
                ASSERT_EQ(error.has_value(), !ins.valid) << "pos " << pos << " tail " << tail;
                if (error) {
                    // Everything before the insert is ASCII, so the first fault is exactly at pos.
                    EXPECT_EQ(error->offset, pos) << "tail " << tail;
                }
            }
        }
    }
}

TEST(FileFormat, Utf8FaultInsideTwoByteText) {
    // Cyrillic with spaces goes through a word-at-a-time check of its own; a fault at any
    // character boundary of such text, including next to a lead byte at the end of a word, must
    // be found at its own offset, and three- and four-byte characters in it must still pass.
    const std::string base = "ж жж жжжж ёлка.\nщ, ъы ь\tэю я";
    std::vector<std::size_t> boundaries;
    // The text size counts as a boundary as well, which puts an insert at the very end; that test
    // comes first so that base is not read past its last character. Places inside a character are
    // left out because an insert there would break that character too and move the first fault.
    for (std::size_t i = 0; i <= base.size(); ++i)
        if (i == base.size() || !utf8::is_continuation(base[i])) boundaries.push_back(i);
    // The description as a function of the offset and of the byte after the insert.
    using Describe = std::string (*)(std::string at, std::string next);
    // The expected message is a plain function pointer, to which lambdas without captures convert,
    // and a null pointer marks an insert that keeps the text valid.
    struct Insert {
        std::string seq;
        Describe description;  // nullptr for a well-formed insert
    };
    const std::vector<Insert> inserts = {
        {bytes({0x80}),
         [](std::string at, std::string) {
             return "байт продолжения UTF-8 0x80 без ведущего байта в позиции " + at;
         }},
        {bytes({0xC1, 0x80}),
         [](std::string at, std::string) {
             // C1 is refused by itself, so the 80 behind it plays no part in the message.
             return "недопустимый байт UTF-8 0xC1 в позиции " + at;
         }},
        {bytes({0xD0}),
         [](std::string at, std::string next) {
             // A lone D0 is the one insert whose message depends on what follows. At the end of
             // the text it is cut short; elsewhere the next byte starts another character and
             // cannot complete it. Before "ж", bytes D0 B6, the message says that 0xD0 is followed
             // by 0xD0.
             return next.empty() ? "последовательность UTF-8 в позиции " + at +
                                       " обрывается в конце файла после ведущего байта 0xD0"
                                 : "неполная последовательность UTF-8 в позиции " + at +
                                       ": за ведущим байтом 0xD0 следует " + next;
         }},
        {bytes({0xE0, 0x80, 0x80}),
         [](std::string at, std::string) {
             return "избыточно длинная последовательность UTF-8 в позиции " + at;
         }},
        {bytes({0xED, 0xA0, 0x80}),
         [](std::string at, std::string) {
             return "недопустимый в UTF-8 суррогатный код в позиции " + at;
         }},
        {bytes({0xE2, 0x82, 0xAC}), nullptr},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), nullptr},
        {bytes({0xD0, 0xB6}), nullptr}};
    for (const auto& ins : inserts) {
        for (std::size_t pos : boundaries) {
            std::string text = base;
            text.insert(pos, ins.seq);
            const auto error = find_utf8_error(text);
            // After this check an error exists only for inserts that have a description, which is
            // why the pointer can be called below without a test.
            ASSERT_EQ(error.has_value(), ins.description != nullptr) << "pos " << pos;
            if (error) {
                const std::size_t after = pos + ins.seq.size();
                // Stays empty when the insert ends the text, and the D0 description takes that as
                // its sign for the wording about the end of the file.
                char next[8] = "";
                if (after < text.size())
                    std::snprintf(next, sizeof next, "0x%02X",
                                  static_cast<unsigned char>(text[after]));
                EXPECT_EQ(error->offset, pos);
                EXPECT_EQ(error->description, ins.description(std::to_string(pos), next));
            }
        }
    }
}

TEST(FileFormat, Utf8TruncatedAtEveryBufferEnd) {
    // Cutting a valid text anywhere inside a multi-byte character must report the lead byte.
    const std::string text = "ab\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Offsets of the two-, three- and four-byte characters after "ab". The text is 11 bytes long,
    // so the cuts that fall between characters are 0, 1, 2, 4, 7 and 11.
    const std::vector<std::size_t> leads = {2, 4, 7};
    for (std::size_t len = 0; len <= text.size(); ++len) {
        // The view stops at len while the buffer goes on with the missing bytes. A validator that
        // read past the end of its input would complete the character and report nothing.
        const auto error = find_utf8_error(std::string_view(text).substr(0, len));
        const bool boundary = len <= 2 || len == 4 || len == 7 || len == text.size();
        ASSERT_EQ(error.has_value(), !boundary) << "len " << len;
        if (error) {
            std::size_t lead = 0;
            // Ends with the last lead byte before the cut. For len 9 that is 7: the cut leaves F0
            // 9F, so the message names the lead 0xF0 and one continuation byte, 0x9F.
            for (std::size_t l : leads)
                if (l < len) lead = l;
            EXPECT_EQ(error->offset, lead);
            std::string read = "ведущего байта " + hex(text[lead]);
            // The Russian wording changes with the number of continuation bytes read: none are
            // mentioned for one byte left, singular for two, plural for three. Three is the most
            // that can be left, as the longest character has four bytes.
            if (len - lead == 2) read += " и байта продолжения " + hex(text[lead + 1]);
            if (len - lead == 3)
                read += " и байтов продолжения " + hex(text[lead + 1]) + " " + hex(text[lead + 2]);
            EXPECT_EQ(error->description, "последовательность UTF-8 в позиции " +
                                              std::to_string(lead) +
                                              " обрывается в конце файла после " + read);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Differential test against ICU's strict UTF-8 conversion

// The converter with the stop callback reports where the first ill-formed subsequence starts:
// the source pointer is left just past the bytes it rejected, which ucnv_getInvalidChars returns.
class IcuStrictUtf8 {
  public:
    // Failures are reported with EXPECT, because the ASSERT macros contain a return statement that
    // a constructor does not allow.
    IcuStrictUtf8() {
        UErrorCode status = U_ZERO_ERROR;
        converter.reset(ucnv_open("UTF-8", &status));
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        // By default the converter replaces bad input with U+FFFD and carries on, which would hide
        // every fault. With the stop callback the conversion ends at the first one with a failure
        // status.
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }

    std::optional<std::size_t> first_error(std::string_view s) {
        // The same converter serves many strings, and a conversion that stopped on an error leaves
        // state behind that would leak into the next one.
        ucnv_reset(converter.get());
        // UTF-8 needs at most one UTF-16 unit per input byte, so this is large enough. A buffer
        // that was too small would end in an overflow error, which the code below would take for
        // ill-formed text.
        buffer.resize(s.size() + 8);
        const char* src = s.data();
        UChar* dst = buffer.data();
        UErrorCode status = U_ZERO_ERROR;
        // ICU moves src and dst forward through the pointers it is given. The flush flag says that
        // no more input will come; without it a character cut off at the end would be kept waiting
        // and the call would succeed.
        ucnv_toUnicode(converter.get(), &dst, buffer.data() + buffer.size(), &src,
                       s.data() + s.size(), nullptr, /*flush=*/true, &status);
        if (U_SUCCESS(status)) return std::nullopt;
        char invalid[8];
        // Goes in as the room in the array and comes back as the number of rejected bytes.
        int8_t invalid_len = sizeof invalid;
        // A second status is needed because ICU functions return at once when the one they are
        // given already holds a failure, as status does here.
        UErrorCode st2 = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &invalid_len, &st2);
        // For "ab" and FF the source pointer stops at 3 with one rejected byte, so the fault is at
        // 3 - 1 = 2.
        return static_cast<std::size_t>(src - s.data()) - static_cast<std::size_t>(invalid_len);
    }

    // u_strFromUTF8 is strict as well (surrogates and overlongs give U_INVALID_CHAR_FOUND); a
    // second opinion in case one of the two ICU paths changes behaviour.
    bool from_utf8_fails(std::string_view s) {
        // Shares the buffer with first_error; neither method needs what the other left in it. The
        // spare units leave room for the terminating NUL.
        buffer.resize(s.size() + 8);
        int32_t len = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(buffer.data(), static_cast<int32_t>(buffer.size()), &len, s.data(),
                      static_cast<int32_t>(s.size()), &status);
        // True for errors only; ICU warnings do not count as a failure.
        return U_FAILURE(status);
    }

  private:
    // Lets unique_ptr close the converter through ICU's own function. It is not called when
    // opening failed and the pointer is null.
    struct Closer {
        void operator()(UConverter* c) const { ucnv_close(c); }
    };
    std::unique_ptr<UConverter, Closer> converter;
    std::vector<UChar> buffer;
};

// Compares three opinions on one string: whether there is a fault, against both ICU paths, and
// where it is, against the converter. The ASSERTs return from this helper only, so a caller that
// wants to stop has to check for the failure itself.
void expect_same_as_icu(IcuStrictUtf8& icu, std::string_view s) {
    const auto ours = find_utf8_error(s);
    const auto theirs = icu.first_error(s);
    std::string hex;
    for (unsigned char c : s) {
        char b[4];
        // Two hex digits, a space and the NUL fill the four bytes exactly. The loop variable is
        // unsigned so that high bytes do not print with extra digits.
        std::snprintf(b, sizeof b, "%02X ", c);
        hex += b;
    }
    // Has to come before the offsets are compared: once both agree that there is a fault, *theirs
    // is known to hold a value.
    ASSERT_EQ(ours.has_value(), theirs.has_value()) << hex;
    ASSERT_EQ(ours.has_value(), icu.from_utf8_fails(s)) << hex;
    if (ours) {
        ASSERT_EQ(ours->offset, *theirs) << hex;
    }
}

TEST(FileFormat, Utf8MatchesIcuOnAllShortSequences) {
    IcuStrictUtf8 icu;
    std::string s(2, '\0');
    for (unsigned a = 0; a < 256; ++a) {
        expect_same_as_icu(icu, std::string(1, static_cast<char>(a)));
        // Together with the single bytes above, this covers all 256 + 65,536 strings of one or two
        // bytes.
        for (unsigned b = 0; b < 256; ++b) {
            s[0] = static_cast<char>(a);
            s[1] = static_cast<char>(b);
            expect_same_as_icu(icu, s);
        }
    }
    // Every lead byte with trailing bytes drawn from each side of every range edge.
    const unsigned trail[] = {0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F,
                              0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
    // Trying every longer string would take too long, so the later bytes are limited to 15 values
    // around the range edges: 64 leads give 14,400 strings of three bytes and 216,000 of four.
    for (unsigned lead = 0xC0; lead < 0x100; ++lead)
        for (unsigned b : trail)
            for (unsigned c : trail) {
                expect_same_as_icu(icu, bytes({lead, b, c}));
                for (unsigned d : trail) expect_same_as_icu(icu, bytes({lead, b, c, d}));
            }
}

// Encodes `cp` in `len` bytes without checking that the result is well-formed, so overlongs,
// surrogates and values above U+10FFFF can be produced on purpose.
std::string encode_raw(std::uint32_t cp, int len) {
    // Bits that do not fit into len bytes are dropped without notice, so len must be at least
    // natural_length(cp) for the value to survive. A longer len gives an overlong form: 0x2F in
    // two bytes becomes C0 AF.
    std::string s;
    if (len == 1) {
        s.push_back(static_cast<char>(cp & 0x7F));
    } else if (len == 2) {
        s.push_back(static_cast<char>(0xC0 | ((cp >> 6) & 0x1F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (len == 3) {
        // The top four bits go into the lead byte and six into each byte after it. 0xD800 gives D,
        // 0x20 and 0, which makes ED A0 80, the first surrogate.
        s.push_back(static_cast<char>(0xE0 | ((cp >> 12) & 0x0F)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // Three bits in the lead byte allow values up to 0x1FFFFF, well past the last code point.
        // 0x110000 becomes F4 90 80 80.
        s.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return s;
}

int natural_length(std::uint32_t cp) {
    // Values above U+10FFFF also give 4, which random_case relies on when it encodes them.
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Some cases are built only from well-formed characters and left alone, so that valid input is
// as common as broken input; the rest mix in raw high bytes, broken encodings, a cut at an
// arbitrary length and a few mutations.
std::string random_case(std::mt19937& rng) {
    // Both bounds are inclusive.
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    static const std::uint32_t edges[] = {0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,
                                          0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    const auto mode = pick(0, 3);  // 0: well-formed, 1: well-formed then mutated, 2-3: mixed
    const std::size_t target = pick(0, 64);
    std::string s;
    while (s.size() < target) {
        // Kinds 8 and 9, the broken encodings, can be drawn only in modes 2 and 3.
        const auto kind = mode <= 1 ? pick(0, 7) : pick(0, 9);
        std::string piece;
        if (kind <= 1) {
            piece.push_back(static_cast<char>(pick(0x00, 0x7F)));
        } else if (kind <= 3 && mode >= 2) {
            // In modes 0 and 1 the kinds 2 and 3 fail the test on mode and go on to the
            // well-formed branch, so those modes get no raw high bytes here.
            piece.push_back(static_cast<char>(pick(0x80, 0xFF)));
        } else if (kind <= 7) {
            // A well-formed character, often right next to a range edge.
            std::uint32_t cp =
                kind <= 4 ? edges[pick(0, std::size(edges) - 1)] : pick(0x80, 0x10FFFF);
            // Moves a surrogate just above the gap, 0xD800 to 0xE000 and 0xDFFF to 0xE7FF, since
            // it has no well-formed encoding.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp += 0x800;
            piece = encode_raw(cp, natural_length(cp));
        } else {
            // Deliberately broken: too long, a surrogate, or past the last code point.
            const std::uint32_t cp = pick(0, 2) == 0   ? pick(0xD800, 0xDFFF)
                                     : pick(0, 1) == 0 ? pick(0x110000, 0x1FFFFF)
                                                       : pick(0, 0xFFFF);
            // The larger of the two lengths keeps the value from being truncated. 0x41 in three
            // bytes gives the overlong E0 81 81. A value below 0x10000 may also draw its own
            // length and come out well-formed, so this branch does not break every string it adds
            // to.
            piece = encode_raw(cp, std::max<int>(natural_length(cp), static_cast<int>(pick(2, 4))));
        }
        // Well-formed cases stop before the character that would overshoot the target. The other
        // modes add it and let the resize below cut it.
        if (mode == 0 && s.size() + piece.size() > target) break;
        s += piece;
    }
    if (mode == 0) return s;
    s.resize(std::min(s.size(), target));  // may cut the last character short
    // Mode 1 gets at least one change, because it is otherwise well-formed; modes 2 and 3 may get
    // none. The test for an empty string is repeated each time since an erase can remove the last
    // byte, and size() - 1 would then wrap around.
    for (auto mutations = pick(mode == 1 ? 1 : 0, 3); mutations > 0 && !s.empty(); --mutations) {
        const std::size_t at = pick(0, static_cast<std::uint32_t>(s.size() - 1));
        switch (pick(0, 3)) {
            case 0:
                // Flipping one bit can turn a continuation byte into a lead or an ASCII byte, or
                // only change the character, so a mutated string may still be valid.
                s[at] = static_cast<char>(s[at] ^ (1u << pick(0, 7)));
                break;
            case 1:
                s.erase(at, 1);
                break;
            case 2:
                s.insert(at, 1, static_cast<char>(pick(0x80, 0xFF)));
                break;
            default:
                s[at] = static_cast<char>(pick(0, 0xFF));
                break;
        }
    }
    return s;
}

TEST(FileFormat, Utf8MatchesIcuOnRandomInput) {
    IcuStrictUtf8 icu;
    std::mt19937 rng(20240611);
    int valid = 0;
    constexpr int cases = 200'000;
    for (int i = 0; i < cases; ++i) {
        const std::string s = random_case(rng);
        expect_same_as_icu(icu, s);
        // A failed ASSERT leaves only the helper, so the loop has to stop here; otherwise one
        // defect could be reported again for many of the 200,000 cases.
        if (HasFatalFailure()) return;
        valid += find_utf8_error(s).has_value() ? 0 : 1;
    }
    // The generator must exercise both outcomes, or the comparison proves little.
    EXPECT_GT(valid, cases / 10);
    // With the check above, the number of valid strings must lie strictly between 20,000 and
    // 180,000.
    EXPECT_LT(valid, cases * 9 / 10);
}

// ---------------------------------------------------------------------------------------------
// Line breaks

struct BreakCase {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.name;
}

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, BecomeLf) {
    std::string text = GetParam().input;
    const std::size_t n = file_format::normalise_line_breaks(text.data(), text.size());
    // Checked first because substr clips a length that is too large and would hide it.
    ASSERT_LE(n, text.size());
    EXPECT_EQ(text.substr(0, n), GetParam().expected);
}

// CR LF counts as one break and every other CR or LF as one of its own. "a\r\r\nb" therefore has
// two, the lone CR and the CR LF, and "a\n\rb" has two because LF CR is not a pair.
INSTANTIATE_TEST_SUITE_P(
    FileFormat, LineBreaks,
    ::testing::Values(BreakCase{"empty", "", ""}, BreakCase{"lf_only", "a\nb\n\nc", "a\nb\n\nc"},
                      BreakCase{"crlf", "a\r\nb\r\n", "a\nb\n"},
                      BreakCase{"lone_cr", "a\rb\rc", "a\nb\nc"},
                      BreakCase{"mixed", "1\r\n2\n3\r4\r\n", "1\n2\n3\n4\n"},
                      BreakCase{"cr_at_end", "abc\r", "abc\n"}, BreakCase{"only_cr", "\r", "\n"},
                      BreakCase{"cr_cr_lf", "a\r\r\nb", "a\n\nb"},
                      BreakCase{"lf_cr_is_two_breaks", "a\n\rb", "a\n\nb"},
                      BreakCase{"crlf_crlf", "\r\n\r\n", "\n\n"},
                      BreakCase{"long_crlf_lines",
                                "the quick brown fox jumps\r\nover the lazy dog, twice\r\n",
                                "the quick brown fox jumps\nover the lazy dog, twice\n"},
                      BreakCase{"cyrillic_crlf", "строка\r\nещё\r", "строка\nещё\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFormat, LineBreaksAcrossWordBoundaries) {
    // Breaks in every lane of the 8- and 32-byte scans, including a CR LF split over two words,
    // and texts that shrink by more than a word before their last break. Checked
    // through what must hold of the result: no CR left, every other byte kept in order, and one
    // LF per CR LF, per lone CR and per lone LF.
    std::mt19937 rng(7);
    // The 0xD0 puts a byte with its high bit set next to the breaks, where word arithmetic on
    // bytes is easiest to get wrong. It stands without a continuation byte, so the input need not
    // be valid UTF-8.
    const char alphabet[] = {'a', 'b', '\r', '\n', static_cast<char>(0xD0)};
    for (int round = 0; round < 20'000; ++round) {
        const std::size_t len = rng() % 200;
        std::string input;
        for (std::size_t i = 0; i < len; ++i) input.push_back(alphabet[rng() % 5]);

        // A model that reads one byte at a time, slow but easy to check by eye, gives the expected
        // text.
        std::string expected;
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (input[i] != '\r') {
                expected.push_back(input[i]);
                continue;
            }
            expected.push_back('\n');
            // The LF of a CR LF is skipped because the CR has already produced the break. In
            // "a\r\r\nb" the first CR sees another CR and skips nothing, the second skips its LF,
            // and the result is "a\n\nb". The bound is tested first for a CR that ends the input.
            if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
        }

        std::string text = input;
        text.resize(file_format::normalise_line_breaks(text.data(), text.size()));
        ASSERT_EQ(text, expected) << "round " << round;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing with the platform separator

struct SeparatorCase {
    const char* name;
    // What the output already holds before the call. It must stay in front, and a break inside it
    // is left alone: "head\r\n" is not converted again.
    std::string prefix;
    std::string text;
    std::string separator;
    std::string expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
    *os << c.name;
}

class AppendWithSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(AppendWithSeparator, WritesEachLfAsSeparator) {
    const auto& c = GetParam();
    std::string out = c.prefix;
    file_format::append_with_separator(out, c.text, c.separator);
    EXPECT_EQ(out, c.expected);
}

// The row with a NUL gives its lengths by hand, since a plain literal would end at the NUL: NUL,
// LF and the two bytes of "ж" are 4, and CR LF in place of LF makes 5.
INSTANTIATE_TEST_SUITE_P(
    FileFormat, AppendWithSeparator,
    ::testing::Values(
        SeparatorCase{"crlf", "", "a\nb\n", "\r\n", "a\r\nb\r\n"},
        SeparatorCase{"crlf_no_final_break", "", "a\nb", "\r\n", "a\r\nb"},
        SeparatorCase{"crlf_empty_lines", "", "\n\n", "\r\n", "\r\n\r\n"},
        SeparatorCase{"crlf_empty_text", "", "", "\r\n", ""},
        SeparatorCase{"crlf_keeps_prefix", "head\r\n", "x\ny", "\r\n", "head\r\nx\r\ny"},
        SeparatorCase{"lf_unchanged", "", "a\nb\n", "\n", "a\nb\n"},
        SeparatorCase{"lf_keeps_prefix", "p", "\nq", "\n", "p\nq"},
        SeparatorCase{"crlf_nul_and_utf8", "", std::string("\0\nж", 4), "\r\n",
                      std::string("\0\r\nж", 5)},
        // What a save writes here: CR LF on Windows, LF elsewhere.
        SeparatorCase{"platform", "", "a\nb\n", std::string(file_format::platform_line_separator()),
                      on_windows ? "a\r\nb\r\n" : "a\nb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFormat, AppendWithSeparatorAcrossWordBoundaries) {
    // LFs in every lane of the word-at-a-time copy, separators shorter and longer than a word.
    std::mt19937 rng(11);
    // Lengths 2, 1, 0 and 14. The empty one removes the LFs, so the result is shorter than the
    // text; the last is longer than an 8-byte word and cannot be written in one word store.
    const std::vector<std::string> separators = {"\r\n", "\r", "", "<separator-12>"};
    for (int round = 0; round < 5'000; ++round) {
        std::string text;
        // The length, 0 to 119, is drawn once. About one character in four is an LF, which gives
        // both runs of breaks and stretches without any.
        for (std::size_t i = rng() % 120; i > 0; --i) text.push_back(rng() % 4 == 0 ? '\n' : 'a');
        for (const auto& sep : separators) {
            std::string expected = "prefix";
            for (char c : text) {
                if (c == '\n') {
                    expected += sep;
                } else {
                    expected.push_back(c);
                }
            }
            // Starts with content of its own, so a function that overwrote the output instead of
            // appending would fail.
            std::string out = "prefix";
            file_format::append_with_separator(out, text, sep);
            ASSERT_EQ(out, expected) << "round " << round << " separator '" << sep << "'";
        }
    }
}

TEST(FileFormat, AppendWithSeparatorManyBreaks) {
    // Thousands of consecutive LFs: the count that sizes the output must not wrap per byte lane.
    std::string expected;
    for (int i = 0; i < 5'000; ++i) expected += "\r\n";
    std::string out;
    // In 8-byte words each byte lane meets 625 of these LFs, more than the 255 a single byte can
    // count.
    file_format::append_with_separator(out, std::string(5'000, '\n'), "\r\n");
    EXPECT_EQ(out, expected);
}

// The round trip holds because none of the texts contains a CR. One that did would come back with
// LF in its place.
TEST(FileFormat, WriteThenNormaliseRoundTrips) {
    // Whatever the platform writes, a file saved here reads back as the text that was saved.
    const std::vector<std::string> texts = {"",
                                            "\n",
                                            "one line",
                                            "a\nb\nc\n",
                                            "\n\nleading and trailing\n\n",
                                            "строка один\nстрока два\n",
                                            std::string(100, 'x') + "\n" + std::string(7, 'y')};
    for (const auto& x : texts) {
        // Both fixed separators are tried on every platform, beside the platform's own, so Windows
        // output is tested elsewhere too.
        for (std::string_view sep : {std::string_view("\r\n"), std::string_view("\n"),
                                     file_format::platform_line_separator()}) {
            std::string saved;
            file_format::append_with_separator(saved, x, sep);
            saved.resize(file_format::normalise_line_breaks(saved.data(), saved.size()));
            EXPECT_EQ(saved, x) << "separator size " << sep.size();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Title base name

struct BaseNameCase {
    const char* name;
    std::string path;
    std::string expected;
};

void PrintTo(const BaseNameCase& c, std::ostream* os) {
    *os << c.name;
}

class BaseName : public ::testing::TestWithParam<BaseNameCase> {};

TEST_P(BaseName, IsLastComponent) {
    EXPECT_EQ(file_format::base_name(GetParam().path), GetParam().expected);
}

// Both slashes separate on every platform, whichever comes last. A colon separates only after a
// single drive letter: "C:notes.txt" gives "notes.txt", while "ab:c" stays whole. A path that ends
// in a separator has an empty base name.
INSTANTIATE_TEST_SUITE_P(
    FileFormat, BaseName,
    ::testing::Values(BaseNameCase{"windows_absolute", "C:\\dir\\a.py", "a.py"},
                      BaseNameCase{"posix_absolute", "/tmp/x/b.txt", "b.txt"},
                      BaseNameCase{"mixed_separators", "C:\\dir/sub\\c.md", "c.md"},
                      BaseNameCase{"mixed_last_is_slash", "C:/dir\\sub/d.md", "d.md"},
                      BaseNameCase{"drive_relative", "C:notes.txt", "notes.txt"},
                      BaseNameCase{"drive_relative_lowercase", "d:x", "x"},
                      BaseNameCase{"drive_root", "C:\\a.txt", "a.txt"},
                      BaseNameCase{"bare_name", "a.py", "a.py"},
                      BaseNameCase{"trailing_slash", "dir/", ""},
                      BaseNameCase{"trailing_backslash", "C:\\dir\\", ""},
                      BaseNameCase{"unc_file", "\\\\server\\share\\dir\\e.log", "e.log"},
                      BaseNameCase{"unc_share", "\\\\server\\share", "share"},
                      BaseNameCase{"empty", "", ""},
                      BaseNameCase{"dotfile", "/home/u/.bashrc", ".bashrc"},
                      BaseNameCase{"colon_not_after_drive_letter", "ab:c", "ab:c"},
                      BaseNameCase{"utf8_name", "/tmp/заметки.txt", "заметки.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
