/*
 * Tests the counting of characters, words and lines in UTF-8 text, each layer resting on the one
 * before. The set of whitespace code points is pinned first, then count_document is held to small
 * documents counted by hand. After that count_document serves as the reference for the faster
 * counters and for PieceCounter, which takes a text in consecutive pieces and gives its totals at
 * finish. The random tests use fixed seeds, so a failure comes back on the next run.
 */
#include "core/editor/text_stats.h"

#include "core/utf8.h"

#include "support/random_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Encodes one code point for the tables below, without checking for surrogates or values past
// 0x10FFFF. A plain call to utf8 finds this function, while utf8:: still means the namespace from
// core/utf8.h, because a name before :: is looked up among namespaces and types and not among
// functions.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // For U+00A0 the upper bits are 2, giving 0xC2, and the lower six are 0x20, giving 0xA0.
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        // U+1F600 comes out as F0 9F 98 80: three bits go into the lead byte and six into each
        // byte after it.
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// The whole range is walked, surrogates included, so a character wrongly taken for whitespace is
// found as surely as one that is missing.
TEST(Whitespace, ExactlyTheTwentyNineCodePoints) {
    const std::u32string listed =
        U"\u0009\u000A\u000B\u000C\u000D\u001C\u001D\u001E\u001F\u0020"
        U"\u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006"
        U"\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000";
    // Catches an entry lost or added in the list itself before the list is used to judge the
    // function.
    ASSERT_EQ(listed.size(), 29u);
    int found = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const bool expected = listed.find(c) != std::u32string::npos;
        ASSERT_EQ(text_stats::is_whitespace(c), expected) << std::hex << unsigned(c);
        found += expected;
    }
    // A code point listed twice in place of another would leave the list's size at 29 but bring
    // this count to 28, so the two checks together rule out duplicates.
    EXPECT_EQ(found, 29);
}

// The numbers of expected are positional: swapping two of them still compiles, as they are plain
// counts.
struct CountCase {
    const char* name;
    std::string text;
    text_stats::Totals expected;  // characters, words, lines, without spaces
};

class CountTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountTable, MatchesTheCountingRules) {
    EXPECT_EQ(text_stats::count_document(GetParam().text), GetParam().expected);
}

// Lines are the breaks plus one, so an empty text has one line and a final break opens another;
// U+2028 separates words but starts no line. The last number leaves out plain spaces and line
// feeds, while tabs, no-break spaces and the other separators still count in it: "a\tb" gives 3,
// "ab\nc" gives 3 of 4.
INSTANTIATE_TEST_SUITE_P(
    Documents, CountTable,
    ::testing::Values(
        CountCase{"empty", "", {0, 0, 1, 0}}, CountCase{"two_words", "hello world", {11, 2, 1, 10}},
        CountCase{"two_lines", "ab\nc", {4, 2, 2, 3}},
        CountCase{"final_break", "ab\nc\n", {5, 2, 3, 3}},
        CountCase{"tab_between", "a\tb", {3, 2, 1, 3}},
        CountCase{"no_break_space", "a" + utf8(0xA0) + "b", {3, 2, 1, 3}},
        CountCase{"spaces_and_breaks", "  \n \n", {5, 0, 3, 0}},
        CountCase{"cyrillic_word", "привет", {6, 1, 1, 6}},
        CountCase{"lone_hyphen", "a - b", {5, 3, 1, 3}},
        CountCase{"ideographic_space", "x" + utf8(0x3000) + "y", {3, 2, 1, 3}},
        CountCase{"zero_width_space_is_no_space", "x" + utf8(0x200B) + "y", {3, 1, 1, 3}},
        CountCase{"nul_is_a_character", std::string("a\0b", 3), {3, 1, 1, 3}},
        CountCase{"astral", utf8(0x1F600) + " " + utf8(0x1F600), {3, 2, 1, 2}},
        CountCase{"bom", utf8(0xFEFF) + "x", {2, 1, 1, 2}},
        CountCase{"separators", "a" + utf8(0x2028) + "b" + utf8(0x1C) + "c", {5, 3, 1, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag says whether the text is preceded by whitespace or by nothing, and it matters just for
// the first character. With false, "ab" at the front continues an earlier word and is not counted,
// while in " ab" the space inside the text makes a new start whatever the flag says.
TEST(WordStarts, JudgeTheFirstCharacterByWhatPrecedes) {
    EXPECT_EQ(text_stats::count_word_starts("ab cd", true), 2);
    EXPECT_EQ(text_stats::count_word_starts("ab cd", false), 1);
    EXPECT_EQ(text_stats::count_word_starts(" ab", false), 1);
    EXPECT_EQ(text_stats::count_word_starts("", true), 0);
}

}  // namespace

namespace {

// The block-at-a-time counters against the one-character-at-a-time definition, on random text
// long enough to cross many blocks of eight and sixteen bytes, starting at every alignment: with
// bad bytes among the good ones, and well-formed text of ASCII and Cyrillic, the common case,
// where whole blocks go the fast way and break off wherever another character appears.
TEST(FastCounts, EqualTheDefinitionOnRandomText) {
    // Broken sequences stand beside whole ones that share their bytes, such as "\xC2" next to
    // "\xC2\xA0", and pieces placed together at random can also join into a valid character.
    const std::vector<std::string> mixed = {
        "a", "bcdefgh", " ", "  ", "\n", "\t", "\x0B", "\x1C", "\x1F", "ж", "слово", "\xC2\xA0",
        "\xE3\x80\x80", "\xE2\x80\x8A", "😀", "#", std::string("\0", 1),
        // Bytes that are not well-formed, read by the
        // same rule on both sides.
        "\x80", "\xA0", "\xC2", "\xE3\x80", "\xE2\x80\x8A\x80", "\xC0\xA0", "\xED\xA0\x80", "\xFF"};
    const std::vector<std::string> russian = {"строка",
                                              "в",
                                              "ж",
                                              "слово ",
                                              " ",
                                              "  ",
                                              "\n",
                                              "\r\n",
                                              "\t",
                                              "abc",
                                              "x",
                                              "(",
                                              "# вывод",
                                              "Ёё",
                                              "\xC2\xA0",
                                              "\xC2\x85",
                                              "\xE2\x80\x83",
                                              "\xE3\x80\x80",
                                              "é",
                                              "\u07FF"};
    for (const auto* pieces : {&mixed, &russian}) {
        // Seeding inside the loop makes each set's texts independent of the other, so adding
        // rounds or pieces to one does not change the other.
        std::mt19937 rng(5);
        for (int round = 0; round < 3000; ++round) {
            const std::string text = random_text(rng, *pieces, random_int(rng, 0, 60));
            // The slow count is the yardstick here; its own correctness comes from the table of
            // documents above.
            const auto expected = text_stats::count_document(text);
            ASSERT_EQ(text_stats::count_characters(text), expected.characters) << text;
            ASSERT_EQ(text_stats::count_word_starts(text, true), expected.words) << text;
            const auto both = text_stats::count_text(text, true);
            ASSERT_EQ(both.characters, expected.characters) << text;
            ASSERT_EQ(both.word_starts, expected.words) << text;
            // Preceded by a non-space, a leading non-space is no start.
            const std::size_t first = utf8::next_start(text, 0);
            // first may equal the text's size when there is no character to decode, so that is
            // tested before decode is called. For "ж x" the result is true and the count drops
            // from 2 to 1; for " x" it is false and the count stays 1.
            const bool leading_word =
                first < text.size() &&
                !text_stats::is_whitespace(utf8::decode(text, first).code_point);
            ASSERT_EQ(text_stats::count_word_starts(text, false),
                      expected.words - (leading_word ? 1 : 0))
                << text;
        }
    }
}

// Pieces counted one after another give the whole text's counts, wherever the boundaries fall:
// inside a whitespace character of two or three bytes above all, where a lead byte left at the
// end of a piece once read as a bad character and its space was lost ("a", U+0085, "b" split
// after its lead counted one word).
text_stats::Counts count_in_pieces(std::string_view text, const std::vector<std::size_t>& cuts) {
    // One counter sees all the pieces, because a character begun at the end of one is completed by
    // the next.
    text_stats::PieceCounter counter;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        // cuts must be in ascending order and within the text: cut - at is unsigned and would wrap
        // round, and substr throws when its start lies past the end. Equal cuts are allowed and
        // add an empty piece.
        counter.add(text.substr(at, cut - at));
        at = cut;
    }
    // The last piece runs to the end of the text and may be empty. finish comes after it, so that
    // a sequence still incomplete there is counted too.
    counter.add(text.substr(at));
    return counter.finish();
}

struct SeamRow {
    const char* name;
    std::string text;
};

class PieceSeams : public ::testing::TestWithParam<SeamRow> {};

TEST_P(PieceSeams, EverySplitCountsAsTheWholeText) {
    const std::string& text = GetParam().text;
    const auto whole = text_stats::count_document(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        for (std::size_t j = i; j <= text.size(); ++j) {
            const auto counts = count_in_pieces(text, {i, j});
            ASSERT_EQ(counts.characters, whole.characters) << "cut at " << i << " and " << j;
            ASSERT_EQ(counts.word_starts, whole.words) << "cut at " << i << " and " << j;
        }
    }
}

// The malformed rows check that bytes held back for a possible character are still counted when it
// does not come: a lead followed by a space, or cut off by the end of the text. In
// StrayByteAfterASpace the literal is split in two because "b" would otherwise be read as another
// hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Rows, PieceSeams,
    ::testing::Values(
        SeamRow{"NextLine", "a\u0085b"}, SeamRow{"NoBreakSpace", "a\u00A0b"},
        SeamRow{"LineSeparator", "a\u2028b"}, SeamRow{"IdeographicSpace", "a\u3000b"},
        SeamRow{"OghamSpace", "a\u1680b"}, SeamRow{"HairSpace", "x\u200Ay"},
        SeamRow{"NarrowNoBreakSpace", "ж\u202Fж"}, SeamRow{"SpacesAtBothEnds", "\u3000a\u2029"},
        SeamRow{"SpacesOnly", "\u0085\u00A0\u3000"},
        SeamRow{"RunOfSpaces", "слово\u2028\u3000\u00A0слово"},
        SeamRow{"FourByteLetters", "😀\u3000😀"}, SeamRow{"LetterOfTwoBytesBeforeSpace", "é\u0085é"},
        SeamRow{"StrayByteAfterASpace",
                "a\u0085\x80"
                "b"},
        SeamRow{"StrayBytesAtTheStart", "\x80\x80 a"}, SeamRow{"LeadCutOffAtTheEnd", "a \xE3\x80"},
        SeamRow{"LeadWithoutItsBytes", "a\xE3 b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PieceCounter, EqualsTheWholeTextOnRandomTextAndRandomCuts) {
    // The runs of 20 letters and 17 spaces are longer than a block of sixteen bytes, so whole
    // blocks of one kind occur inside a piece and right beside a cut.
    const std::vector<std::string> pieces = {"a",
                                             "bc",
                                             " ",
                                             "\n",
                                             "\t",
                                             "ж",
                                             "слово",
                                             "\u0085",
                                             "\u00A0",
                                             "\u1680",
                                             "\u2000",
                                             "\u200A",
                                             "\u2028",
                                             "\u2029",
                                             "\u202F",
                                             "\u205F",
                                             "\u3000",
                                             "😀",
                                             "é",
                                             "\x80",
                                             "\xC2",
                                             "\xE3\x80",
                                             "\xFF",
                                             std::string(20, 'x'),
                                             std::string(17, ' ')};
    std::mt19937 rng(10);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 40));
        // With no cuts the text goes in as a single piece, and two cuts may coincide.
        std::vector<std::size_t> cuts(std::size_t(random_int(rng, 0, 4)));
        for (auto& cut : cuts) cut = std::size_t(random_int(rng, 0, int(text.size())));
        // Drawn at random, the cuts come in no order, and count_in_pieces needs them ascending.
        std::sort(cuts.begin(), cuts.end());
        const auto whole = text_stats::count_document(text);
        const auto counts = count_in_pieces(text, cuts);
        ASSERT_EQ(counts.characters, whole.characters) << text;
        ASSERT_EQ(counts.word_starts, whole.words) << text;
    }
}

}  // namespace
