/*
 * Checks the count of UTF-16 code units in a UTF-8 text, and the reverse step from a number of
 * units to the longest run of whole characters that fits in it. Each function is held to a table
 * of results worked out by hand and to random texts, where the expected values come from stepping
 * through utf8::decode one character at a time. The generators have fixed seeds, so a failing
 * round comes up again on the next run.
 */
#include "core/utf16.h"

#include "core/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/random_text.h"

namespace {

struct Counted {
    const char* name;
    // A std::string rather than a char pointer, so that the row with a NUL inside keeps all three
    // of its bytes.
    std::string text;
    std::int64_t units;
};

TEST(Utf16Units, CountsSurrogatePairsTwice) {
    const Counted cases[] = {
        {"empty", "", 0},
        {"ascii", "hello, world", 12},
        {"cyrillic, two bytes each", "строка", 6},
        {"three bytes", "\xE2\x82\xAC\xE2\x80\x94", 2},  // € —
        {"an emoji is a pair", "\xF0\x9F\x98\x80", 2},
        {"mixed", "a\xF0\x9F\x98\x80\xD0\xB1\n\xF0\x90\x8D\x88z", 8},
        {"CRLF is two", "a\r\nb", 4},
        {"NUL counts", std::string("a\0b", 3), 3},
        // Longer than a word, with pairs across the eight-byte edges and in the tail.
        {"pairs across word edges",
         "abc\xF0\x9F\x98\x80"
         "defgh\xF0\x9F\x98\x80"
         "ijklmnopqrs\xF0\x9F\x98\x80",
         25},
        {"a continuation byte at the start belongs to the character before",
         "\x80\x80"
         "ab",
         2},
    };
    for (const Counted& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16::units(c.text), c.units);
    }
}

TEST(Utf16Units, AgreesWithADecoderOnRandomText) {
    // The block counter against the code points one decoded character at a time.
    std::mt19937 rng(20);
    // Pieces are whole characters of one to four bytes, so a joined text starts on a character and
    // the decoding loop can begin at byte 0.
    const std::vector<std::string> pieces = {
        "a", " ", "\n", "ж", "€", "\xF0\x9F\x98\x80", "\xF0\x90\x8D\x88", "xyz", "\t"};
    for (int round = 0; round < 200; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 90));
        std::int64_t expected = 0;
        for (std::size_t i = 0; i < text.size();) {
            const utf8::Character c = utf8::decode(text, i);
            // Code points above U+FFFF take a surrogate pair: "a😀" is 1 + 2 = 3 units.
            expected += c.code_point > 0xFFFF ? 2 : 1;
            i += c.length;
        }
        ASSERT_EQ(utf16::units(text), expected) << text;
    }
}

struct Cut {
    const char* name;
    std::string text;
    // The units asked for. The units field below may be smaller: by one when the count falls
    // inside a pair, or by more when the text ends first, as with 10 asked of "abc" and 3 given.
    std::int64_t count;
    std::size_t bytes;
    std::int64_t units;
};

TEST(Utf16Prefix, AgreesWithADecoderOnRandomText) {
    // Every count over random text against the code points decoded one at a time.
    std::mt19937 rng(16);
    const std::vector<std::string> pieces = {"a", "abcdefghij",       " ",  "\n",
                                             "ж", "\xF0\x9F\x98\x80", "xyz"};
    for (int round = 0; round < 100; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 30));
        std::vector<std::pair<std::size_t, std::int64_t>> starts;  // byte, units before it
        std::int64_t units = 0;
        for (std::size_t i = 0; i < text.size();) {
            starts.emplace_back(i, units);
            const utf8::Character c = utf8::decode(text, i);
            units += c.code_point > 0xFFFF ? 2 : 1;
            i += c.length;
        }
        // The end of the text is a valid cut too. This entry also keeps the list from being empty
        // for an empty text, which starts.front() below relies on.
        starts.emplace_back(text.size(), units);
        // Runs one past the total, so a count larger than the text is tried as well.
        for (std::int64_t count = 0; count <= units + 1; ++count) {
            // The last start whose units do not pass the count.
            std::pair<std::size_t, std::int64_t> want = starts.front();
            // Units rise from entry to entry, so the last one that fits wins. For "ж😀" the entries
            // are (0,0), (2,1), (6,3), and a count of 2 gives 2 bytes and 1 unit.
            for (const auto& s : starts)
                if (s.second <= count) want = s;
            const utf16::Prefix p = utf16::prefix(text, count);
            ASSERT_EQ(p.bytes, want.first) << text << " " << count;
            ASSERT_EQ(p.units, want.second) << text << " " << count;
        }
    }
}

TEST(Utf16Prefix, StopsAtCharacterStarts) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    const Cut cases[] = {
        {"nothing of nothing", "", 3, 0, 0},
        {"zero units", "abc", 0, 0, 0},
        {"ascii", "abcdef", 4, 4, 4},
        {"all of it", "abc", 3, 3, 3},
        {"more than there is", "abc", 10, 3, 3},
        {"cyrillic", "жук", 2, 4, 2},
        {"before a pair", "a" + emoji + "b", 1, 1, 1},
        {"inside a pair stops before it", "a" + emoji + "b", 2, 1, 1},
        {"after a pair", "a" + emoji + "b", 3, 5, 3},
        {"past the pair", "a" + emoji + "b", 4, 6, 4},
        {"continuation bytes at the start are taken",
         "\x80\x80"
         "ab",
         1, 3, 1},
        {"CR and LF are one unit each", "a\r\nb", 2, 2, 2},
        {"inside a long ASCII run", std::string(40, 'a'), 21, 21, 21},
        {"a pair after ASCII words", std::string(16, 'a') + emoji + std::string(9, 'b'), 17, 16,
         16},
        {"ASCII words after a pair", emoji + std::string(20, 'c'), 13, 15, 13},
        {"cyrillic between words", std::string(8, 'a') + "ж" + std::string(8, 'b'), 12, 13, 12},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        const utf16::Prefix p = utf16::prefix(c.text, c.count);
        EXPECT_EQ(p.bytes, c.bytes);
        EXPECT_EQ(p.units, c.units);
    }
}

}  // namespace
