#include "core/utf8.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

std::string hex(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// ICU's strict reading of the character at the start of `s`: its code point, or U+FFFD when the
// bytes there are not well-formed.
char32_t icu_code_point(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(p, i, static_cast<int32_t>(std::min<std::size_t>(s.size(), 4)), c);
    return c < 0 ? utf8::replacement : static_cast<char32_t>(c);
}

TEST(Utf8Decode, EveryCodePointRoundTripsThroughIcuEncoding) {
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::uint8_t buf[8];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buf, n, c);
        std::string s(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
        const utf8::Character one = utf8::decode(s, 0);
        ASSERT_EQ(one.code_point, static_cast<char32_t>(c)) << hex(s);
        ASSERT_EQ(one.length, s.size()) << hex(s);
        // A stray continuation byte after it joins the character and changes nothing about it.
        s += '\x80';
        const utf8::Character with_stray = utf8::decode(s, 0);
        ASSERT_EQ(with_stray.code_point, static_cast<char32_t>(c)) << hex(s);
        ASSERT_EQ(with_stray.length, s.size()) << hex(s);
    }
}

// Well-formed exactly where ICU is strict about it, and the length runs to the next byte that is
// not a continuation byte, on every two-byte input and on every lead byte with trailing bytes
// drawn from each side of every range edge.
TEST(Utf8Decode, AgreesWithIcuOnShortSequences) {
    auto check = [](const std::string& s) {
        if (utf8::is_continuation(static_cast<unsigned char>(s[0]))) return;
        const utf8::Character c = utf8::decode(s, 0);
        ASSERT_EQ(c.code_point, icu_code_point(s)) << hex(s);
        ASSERT_EQ(c.length, utf8::next_start(s, 1)) << hex(s);
    };
    for (unsigned a = 0; a < 256; ++a) {
        check(bytes({a}));
        for (unsigned b = 0; b < 256; ++b) check(bytes({a, b}));
    }
    const unsigned trail[] = {0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F,
                              0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
    for (unsigned lead = 0xC0; lead < 0x100; ++lead)
        for (unsigned b : trail)
            for (unsigned c : trail) {
                check(bytes({lead, b, c}));
                for (unsigned d : trail) {
                    check(bytes({lead, b, c, d}));
                    for (unsigned e : {0x41u, 0x80u}) check(bytes({lead, b, c, d, e}));
                }
            }
}

// The rule for bad bytes, case by case: where each character starts and what it reads as.
struct RuleCase {
    const char* name;
    std::string text;
    std::u32string characters;  // in order, the tail before the first start left out
};

class Utf8Rule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Utf8Rule, CharactersOfTheText) {
    const std::string& text = GetParam().text;
    std::u32string read;
    std::int64_t starts = 0;
    for (std::size_t i = utf8::next_start(text, 0); i < text.size(); ++starts) {
        const utf8::Character c = utf8::decode(text, i);
        ASSERT_GT(c.length, 0u);
        // Every byte of a character but its first is a continuation byte.
        for (std::size_t k = 1; k < c.length; ++k)
            ASSERT_TRUE(utf8::is_continuation(static_cast<unsigned char>(text[i + k])));
        // And every byte of it leads back to the same start.
        for (std::size_t k = 0; k < c.length; ++k) ASSERT_EQ(utf8::character_start(text, i + k), i);
        read += c.code_point;
        i += c.length;
    }
    EXPECT_EQ(read, GetParam().characters);
    EXPECT_EQ(starts,
              static_cast<std::int64_t>(text.size()) - utf8::count_continuation_bytes(text));
    // Kept in two pieces, split anywhere, the text reads the same.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        const std::string_view first = std::string_view(text).substr(0, split);
        const std::string_view second = std::string_view(text).substr(split);
        const auto byte_at = [&](std::size_t k) {
            return static_cast<unsigned char>(k < split ? first[k] : second[k - split]);
        };
        std::u32string across;
        for (std::size_t i = utf8::next_start(text, 0); i < text.size();) {
            const utf8::Character c = utf8::decode_across(byte_at, text.size(), i);
            ASSERT_EQ(c.length, utf8::decode(text, i).length) << "split at " << split;
            across += c.code_point;
            i += c.length;
        }
        EXPECT_EQ(across, read) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Rule,
    ::testing::Values(
        RuleCase{"empty", "", U""}, RuleCase{"ascii", "ab", U"ab"},
        RuleCase{"cyrillic", "жи", U"жи"},
        RuleCase{"leading_tail_belongs_to_no_character", bytes({0xB6, 0x80, 'a'}), U"a"},
        RuleCase{"stray_after_ascii_changes_nothing", bytes({' ', 0x80, 'x'}), U" x"},
        RuleCase{"stray_after_letter_changes_nothing", bytes({0xC3, 0xA9, 0xA9, 'x'}), U"\u00E9x"},
        RuleCase{"lead_then_ascii", bytes({0xC3, 'a'}), U"\uFFFDa"},
        RuleCase{"lead_then_lead", bytes({0xCF, 0xF0, 0x9F, 0x98, 0x80}), U"\uFFFD\U0001F600"},
        RuleCase{"lead_at_end", bytes({'a', 0xE2, 0x82}), U"a\uFFFD"},
        RuleCase{"never_in_utf8", bytes({0xC0, 0x80, 0xFF, 0xF5, 0x80, 0x80, 0x80}),
                 U"\uFFFD\uFFFD\uFFFD"},
        RuleCase{"overlong", bytes({0xE0, 0x80, 0xAF, '/'}), U"\uFFFD/"},
        RuleCase{"surrogate", bytes({0xED, 0xA0, 0x80}), U"\uFFFD"},
        RuleCase{"above_max", bytes({0xF4, 0x90, 0x80, 0x80}), U"\uFFFD"},
        RuleCase{"long_run_of_continuations", bytes({'z', 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}),
                 U"z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8CharacterStart, NoneBeforeTheFirstStart) {
    const std::string text = bytes({0x80, 0x81, 'a', 0xD0, 0xB6});
    EXPECT_EQ(utf8::character_start(text, 0), std::string_view::npos);
    EXPECT_EQ(utf8::character_start(text, 1), std::string_view::npos);
    EXPECT_EQ(utf8::character_start(text, 2), 2u);
    EXPECT_EQ(utf8::character_start(text, 4), 3u);
}

// The eight-bytes-at-a-time counters against a byte loop, on random bytes of every length and
// alignment, with runs long enough for the 255-word blocks.
TEST(Utf8Counters, EqualAByteLoop) {
    std::mt19937 rng(3);
    const char alphabet[] = {' ', '\n', 'a', '\r', '\x80', '\xBF', '\xD0', '\xFF', '\0'};
    std::string big;
    for (int round = 0; round < 2000; ++round) {
        const std::size_t size = round < 1900 ? rng() % 80 : 2040 + rng() % 40;
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(alphabet[rng() % std::size(alphabet)]);
        const std::size_t skip = rng() % 8;
        const std::string_view view = std::string_view(text).substr(std::min(skip, text.size()));
        std::int64_t continuation = 0;
        for (unsigned char c : view) continuation += utf8::is_continuation(c);
        ASSERT_EQ(utf8::count_continuation_bytes(view), continuation) << hex(view);
        for (char b : {' ', '\n', '\x80', '\0'})
            ASSERT_EQ(utf8::count_byte(view, b), std::count(view.begin(), view.end(), b))
                << hex(view);
    }
}

TEST(Utf8Counters, ManyMarksInOneLane) {
    // 300 words with every lane marked: a lane's sum would wrap at 256 without the blocks.
    const std::string text(2400, '\n');
    EXPECT_EQ(utf8::count_byte(text, '\n'), 2400);
    EXPECT_EQ(utf8::count_continuation_bytes(std::string(2401, '\x80')), 2401);
}

// The stretch a conversion replaces: what two texts share at both ends, on character edges.
struct EndsCase {
    const char* name;
    std::string a, b;
    std::size_t prefix, suffix;
};

class CommonEnds : public ::testing::TestWithParam<EndsCase> {};

TEST_P(CommonEnds, AreSharedAndCutOnCharacters) {
    const EndsCase& c = GetParam();
    const utf8::CommonEnds ends = utf8::common_ends(c.a, c.b);
    EXPECT_EQ(ends.prefix, c.prefix);
    EXPECT_EQ(ends.suffix, c.suffix);
    // What is kept and what replaces the middle make `b` again.
    EXPECT_EQ(c.a.substr(0, ends.prefix) +
                  c.b.substr(ends.prefix, c.b.size() - ends.prefix - ends.suffix) +
                  c.a.substr(c.a.size() - ends.suffix),
              c.b);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommonEnds,
    ::testing::Values(
        EndsCase{"one_ascii_letter", "print(x)", "PRINT(x)", 0, 3},
        EndsCase{"middle_word", "a word b", "a WORD b", 2, 2},
        EndsCase{"nothing_shared", "ab", "CD", 0, 0},
        // д (D0 B4) and Д (D0 94) share their first byte: the stretch starts at the character.
        EndsCase{"cyrillic_shares_a_lead_byte", "xд", "xД", 1, 0},
        // ж (D0 B6) to Ж (D0 96) at the end, then a shared tail.
        EndsCase{"cyrillic_before_a_shared_tail", "жи!", "ЖИ!", 0, 1},
        EndsCase{"growing", "straße", "STRASSE", 0, 0},
        EndsCase{"growing_inside", "a ß b", "a SS b", 2, 2},
        // The shared bytes never overlap, even where one text is the other repeated.
        EndsCase{"no_overlap", "aa", "aaa", 2, 0}, EndsCase{"one_empty", "", "abc", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
