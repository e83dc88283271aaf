// The matching engine, on texts written out in the rows. Each row also runs with its text split
// in two pieces at every byte, as the editing area may hold it on either side of its gap.
#include "core/search/matching.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>

#include "core/utf8.h"
#include "support/random_text.h"

namespace {

using matching::Match;
using matching::Needle;
using matching::Text;

// The text with the match in brackets, or the text alone when there is none.
std::string marked(std::string_view text, std::optional<Match> m) {
    std::string s(text);
    if (!m) return s;
    s.insert(m->end, "]");
    s.insert(m->begin, "[");
    return s;
}

std::vector<Text> every_split(std::string_view text) {
    std::vector<Text> out;
    for (std::size_t at = 0; at <= text.size(); ++at)
        out.push_back({text.substr(0, at), text.substr(at)});
    return out;
}

struct FindRow {
    const char* name;
    const char* text;
    const char* search;
    std::size_t from;
    const char* found;  // the text with the match in brackets
};

const FindRow find_rows[] = {
    {"other_case_later_in_the_text", "Hello World", "world", 0, "Hello [World]"},
    {"first_of_three", "HELLO hello HeLLo", "hello", 0, "[HELLO] hello HeLLo"},
    {"second_from_after_the_first", "HELLO hello HeLLo", "hello", 5, "HELLO [hello] HeLLo"},
    {"third_from_after_the_second", "HELLO hello HeLLo", "hello", 11, "HELLO hello [HeLLo]"},
    {"none_from_the_end", "HELLO hello HeLLo", "HELLO", 17,
     "HELLO hello HeLLo"},  // from the end: nothing
    {"overlapping_first", "aaaa", "aa", 0, "[aa]aa"},
    {"overlapping_from_the_middle", "aaaa", "aa", 2, "aa[aa]"},
    {"too_little_left", "aaaa", "aa", 3, "aaaa"},
    {"search_longer_than_the_text", "abc", "abcd", 0, "abc"},
    {"empty_search_finds_nothing", "abc", "", 0, "abc"},
    {"empty_text", "", "a", 0, ""},
    {"dot_is_literal", "a.c abc", "a.c", 1, "a.c abc"},  // literal: the dot is a dot
    {"signs_are_literal", "x*y+z", "*Y+", 0, "x[*y+]z"},
    {"across_a_line_break", "two\nlines", "o\nl", 0, "tw[o\nl]ines"},
    {"leading_spaces", "  lead", "  l", 0, "[  l]ead"},
    {"cyrillic_capitals", "Привет, МИР и мир", "мир", 0, "Привет, [МИР] и мир"},
    {"cyrillic_from_a_position", "Привет, МИР и мир", "Мир", 16, "Привет, МИР и [мир]"},
    {"cyrillic_yo", "ЁЛКА ёлка", "ёлка", 0, "[ЁЛКА] ёлка"},
    {"small_sigma_finds_capital", "ΟΔΟΣ οδος", "σ", 0, "ΟΔΟ[Σ] οδος"},
    {"final_sigma_finds_only_itself", "ΟΔΟΣ οδος", "ς", 0,
     "ΟΔΟΣ οδο[ς]"},  // ς is its own lower case: Σ lowers to σ
    {"capital_sigma_misses_final", "ΟΔΟΣ οδος", "Σ", 8, "ΟΔΟΣ οδος"},
    {"greek_capitals", "οδοσ ΟΔΟΣ", "ΟΔΟΣ", 2, "οδοσ [ΟΔΟΣ]"},
    {"final_sigma_misses_capital", "ΟΔΟΣ", "οδος", 0,
     "ΟΔΟΣ"},  // the last letters lower to σ and ς: no match
    {"kelvin_sign_lowers_to_k",
     "\xE2\x84\xAA"
     "elvin",
     "kelvin", 0,
     "[\xE2\x84\xAA"
     "elvin]"},  // the Kelvin sign lowers to k
    {"dotted_capital_i_lowers_to_i", "\xC4\xB0stanbul", "istanbul", 0,
     "[\xC4\xB0stanbul]"},  // İ lowers to i
    {"dotted_capital_i_in_the_search", "\xC4\xB0stanbul", "\xC4\xB0S", 0, "[\xC4\xB0s]tanbul"},
    {"one_character_never_matches_two", "i\xCC\x87x", "\xC4\xB0", 0,
     "[i]\xCC\x87x"},  // one character never matches two
    {"past_bad_bytes", "bad \xFF\xFE bytes", "bytes", 0, "bad \xFF\xFE [bytes]"},
    {"bad_byte_reads_as_replacement", "\xFF\xFF", "\xEF\xBF\xBD", 1,
     "\xFF[\xFF]"},  // a bad byte reads as U+FFFD
    {"stray_continuation_bytes_belong_to_the_letter",
     "a\x80\x80"
     "b",
     "AB", 0,
     "[a\x80\x80"
     "b]"},  // stray continuation bytes belong to the "a"
    {"lead_byte_cut_short", "\xE2\x82x", "\xEF\xBF\xBDX", 0,
     "[\xE2\x82x]"},  // a lead byte cut short
    {"four_byte_character", "😀 a 😀", "😀", 4, "😀 a [😀]"},
};

class FindTable : public ::testing::TestWithParam<FindRow> {};

TEST_P(FindTable, FindsTheFirstMatchFromThePosition) {
    const FindRow& row = GetParam();
    const Needle needle(row.search);
    for (const Text& text : every_split(row.text)) {
        EXPECT_EQ(marked(row.text, matching::find(text, needle, row.from)), row.found)
            << "split at " << text.first.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FindTable, ::testing::ValuesIn(find_rows),
                         [](const auto& info) { return std::string(info.param.name); });

struct WrapRow {
    const char* name;
    const char* text;
    const char* search;
    std::size_t from;
    const char* found;
};

const WrapRow wrap_rows[] = {
    {"first_from_the_start", "one two one", "ONE", 0, "[one] two one"},
    {"next_from_inside_the_first", "one two one", "ONE", 1, "one two [one]"},
    {"past_the_last_back_to_the_first", "one two one", "ONE", 9,
     "[one] two one"},  // past the last: back to the first
    {"after_select_all", "one two one", "ONE", 11, "[one] two one"},  // after select all
    {"only_match_already_selected", "only", "only", 4,
     "[only]"},  // the only match, already selected
    {"match_at_the_start_position", "aaa", "aa", 1,
     "a[aa]"},  // a match may begin at the start position
    {"straddling_the_start_found_by_the_wrap", "aaa", "aa", 2,
     "[aa]a"},  // one that straddles it is found by the wrap
    {"no_match", "nothing here", "x", 5, "nothing here"},
};

class WrapTable : public ::testing::TestWithParam<WrapRow> {};

TEST_P(WrapTable, WrapsOnceToTheStart) {
    const WrapRow& row = GetParam();
    const Needle needle(row.search);
    for (const Text& text : every_split(row.text))
        EXPECT_EQ(marked(row.text, matching::find_with_wrap(text, needle, row.from)), row.found);
}

INSTANTIATE_TEST_SUITE_P(Rows, WrapTable, ::testing::ValuesIn(wrap_rows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReplaceRow {
    const char* name;
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
    std::int64_t count;
};

const ReplaceRow replace_rows[] = {
    {"adjacent_pairs", "aaaa", "aa", "b", "bb", 2},
    {"odd_rest_kept", "aaaaa", "aa", "b", "bba", 2},
    {"every_case", "Cat cat CAT cAt", "cat", "dog", "dog dog dog dog", 4},
    {"replacement_not_searched_again", "cat", "cat", "cats cat", "cats cat",
     1},  // the replacement is not searched again
    {"replacement_grows", "a a", "a", "aa", "aa aa", 2},
    {"empty_replacement_deletes", "x-y-z", "-", "", "xyz", 2},
    {"no_match", "same", "none", "x", "same", 0},
    {"empty_text", "", "a", "b", "", 0},
    {"greek_sigma", "ΟΔΟΣ οδοσ", "σ", "s", "ΟΔΟs οδοs", 2},
    {"cyrillic_mixed_case", "Мир мир МИР", "мИр", "world", "world world world", 3},
    {"kelvin_sign", "\xE2\x84\xAA k K", "k", "x", "x x x", 3},
    {"empty_search_changes_nothing", "keep", "", "x", "keep", 0},
};

class ReplaceTable : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceTable, ReplacesLeftToRightWithoutOverlap) {
    const ReplaceRow& row = GetParam();
    const Needle needle(row.search);
    for (const Text& text : every_split(row.text)) {
        const auto result = matching::replace_all(text, needle, row.replacement);
        EXPECT_EQ(result.text, row.result) << "split at " << text.first.size();
        EXPECT_EQ(result.count, row.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceTable, ::testing::ValuesIn(replace_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Matching, ReplaceAllStopsWhereTheNewTextWouldPassTheLimit) {
    struct Row {
        const char* text;
        const char* search;
        const char* replacement;
        std::size_t limit;
        bool too_long;
    };
    const Row rows[] = {
        {"aaaa", "a", "bb", 8, false}, {"aaaa", "a", "bb", 7, true},
        {"abc", "x", "y", 3, false},   {"abc", "x", "y", 2, true},
        {"abc", "ABC", "", 0, false},  {"a long text", "long", "", 7, false},
    };
    for (const Row& row : rows) {
        const auto result =
            matching::replace_all({row.text, {}}, Needle(row.search), row.replacement, row.limit);
        EXPECT_EQ(result.too_long, row.too_long) << row.text << " / " << row.limit;
        if (!row.too_long) {
            EXPECT_LE(result.text.size(), row.limit);
        }
    }
}

struct WholeMatchRow {
    const char* name;
    const char* selected;
    const char* search;
    bool whole_match;
};

const WholeMatchRow whole_match_rows[] = {
    {"AsciiOtherCase", "Hello", "hELLO", true},
    {"AsciiShorterSearch", "Hello", "Hell", false},
    {"AsciiLongerSearch", "Hell", "hello", false},
    {"EmptySearch", "Hello", "", false},
    {"Cyrillic", "МИР", "мир", true},
    // One-to-one, a capital sigma lowers to σ wherever it stands: the final ς is another letter.
    {"FinalSigmaAsFound", "ΟΣ", "οσ", true},
    {"FinalSigmaWord", "ΟΔΟΣ", "οδοσ", true},
    {"FinalSigmaAgainstFinalForm", "ΟΔΟΣ", "οδος", false},
    {"FinalFormItself", "ος", "ΟΣ", false},
    // İ lowers to a plain i, one character for one.
    {"DottedCapitalI", "\xC4\xB0", "i", true},
    {"DottedCapitalIAgainstIAndDot", "\xC4\xB0", "i\xCC\x87", false},
    // No character becomes two: ß is not ss, but the capital ẞ lowers to ß.
    {"SharpSAgainstSs", "ß", "ss", false},
    {"SsAgainstSharpS", "ss", "ß", false},
    {"CapitalSharpS", "\xE1\xBA\x9E", "ß", true},
    {"KelvinSign", "\xE2\x84\xAA", "k", true},
    {"BadByteReadsAsReplacement", "\xFF", "\xEF\xBF\xBD", true},
    {"StrayByteBelongsToItsCharacter", "a\x80", "A", true},
};

class WholeMatchTable : public ::testing::TestWithParam<WholeMatchRow> {};

TEST_P(WholeMatchTable, ComparesTheSelectionByTheRuleOfAFind) {
    const WholeMatchRow& row = GetParam();
    const Needle needle(row.search);
    for (const Text& text : every_split(row.selected)) {
        EXPECT_EQ(matching::is_whole_match(text, needle), row.whole_match)
            << row.selected << " / " << row.search << " split at " << text.first.size();
        // And exactly when a find over the selected text alone selects all of it.
        const auto found = matching::find(text, needle, 0);
        EXPECT_EQ(found && (*found == Match{0, text.size()}), row.whole_match);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WholeMatchTable, ::testing::ValuesIn(whole_match_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever a find selects, in any document, a replace takes: no match is found that cannot be
// replaced.
TEST(Matching, EveryFoundMatchIsAWholeMatch) {
    std::mt19937 rng(14);
    const std::vector<std::string> pieces = {"Σ", "σ", "ς", "Ο", "ο", "İ", "i", "I",        "ı",
                                             "ß", "ẞ", "s", "S", "K", "k", " ", "\xCC\x87", "Ж"};
    for (int round = 0; round < 2000; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 12));
        const std::string search = random_text(rng, pieces, random_int(rng, 1, 3));
        const Needle needle(search);
        for (std::size_t from = 0; from < text.size(); ++from) {
            const auto m = matching::find({text, {}}, needle, from);
            if (!m) break;
            EXPECT_TRUE(matching::is_whole_match(Text{text, {}}.slice(m->begin, m->end), needle))
                << marked(text, m) << " / " << search;
            from = m->begin;
        }
    }
}

TEST(Matching, ALongSelectionIsComparedWithoutReadingIt) {
    // Ten million letters against a short search text: refused after its length, whatever
    // they hold.
    const std::string big(10'000'000, 'a');
    const Needle needle("aaaa");
    EXPECT_FALSE(matching::is_whole_match({big, {}}, needle));
    EXPECT_TRUE(matching::is_whole_match({std::string_view(big).substr(0, 4), {}}, Needle("AAAA")));
}

// A plain whole-text matcher: the toolbox's decoder over the whole text, one character at a
// time, every start tried.
std::optional<Match> reference_find(std::string_view text, std::string_view search,
                                    std::size_t from) {
    auto chars = [](std::string_view s) {
        std::vector<std::pair<std::size_t, char32_t>> out;  // byte offset, character
        for (std::size_t i = utf8::next_start(s, 0); i < s.size();) {
            const utf8::Character ch = utf8::decode(s, i);
            out.emplace_back(i, ch.code_point);
            i += ch.length;
        }
        return out;
    };
    const auto t = chars(text);
    const auto s = chars(search);
    if (s.empty()) return std::nullopt;
    for (std::size_t k = 0; k + s.size() <= t.size(); ++k) {
        if (t[k].first < from) continue;
        bool ok = true;
        for (std::size_t j = 0; ok && j < s.size(); ++j)
            ok = u_tolower(UChar32(t[k + j].second)) == u_tolower(UChar32(s[j].second));
        if (ok) {
            const std::size_t end = k + s.size() < t.size() ? t[k + s.size()].first : text.size();
            return Match{t[k].first, end};
        }
    }
    return std::nullopt;
}

TEST(Matching, AgreesWithAPlainMatcherOnRandomTexts) {
    const std::vector<std::string> pieces = {"a",
                                             "A",
                                             "b",
                                             "B",
                                             " ",
                                             "\n",
                                             "ab",
                                             "AB",
                                             "k",
                                             "K",
                                             "\xE2\x84\xAA",
                                             "i",
                                             "I",
                                             "\xC4\xB0",
                                             "σ",
                                             "Σ",
                                             "ς",
                                             "ж",
                                             "Ж",
                                             "ё",
                                             "Ё",
                                             "😀",
                                             "\xFF",
                                             "\xE2\x82",
                                             "\x80",
                                             "\xEF\xBF\xBD",
                                             "x"};
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 40));
        const std::string search = random_text(rng, pieces, random_int(rng, 1, 3));
        const Needle needle(search);
        const std::size_t split = std::size_t(random_int(rng, 0, int(text.size())));
        const Text pieces_of_text{std::string_view(text).substr(0, split),
                                  std::string_view(text).substr(split)};
        // Every match in turn, each search starting where the last one ended.
        std::size_t from = 0;
        for (;;) {
            const auto expected = reference_find(text, search, from);
            const auto got = matching::find(pieces_of_text, needle, from);
            ASSERT_EQ(marked(text, got), marked(text, expected))
                << "search \"" << search << "\" from " << from << " split " << split;
            if (!got) break;
            from = got->end;
        }
    }
}

// The edits of a replace all made in place, applied one after another to a copy of the text, each
// from where the last one's new text ends, against the whole new text replace_all builds: random
// texts of multi-byte letters, stray bytes and letters whose lower case has another length ("İ",
// the Kelvin sign), split anywhere, edits joined across gaps of any size and cut at any size.
TEST(Matching, EditsInPlaceGiveTheTextReplaceAllBuilds) {
    const std::vector<std::string> pieces = {
        "a", "A", "b", "i",  "I", "\xC4\xB0", "k",   "K", "\xE2\x84\xAA",
        "ж", "Ж", " ", "\n", "😀", "\xFF",     "\x80"};
    const std::vector<std::string> replacements = {"", "x", "İİ", "ЖЖЖ", "a"};
    std::mt19937 rng(27);
    for (int round = 0; round < 4000; ++round) {
        std::string text = random_text(rng, pieces, random_int(rng, 0, 40));
        const std::string search = random_text(rng, pieces, random_int(rng, 1, 2));
        const std::string& with = replacements[std::size_t(random_int(rng, 0, 4))];
        const Needle needle(search);
        const auto expected = matching::replace_all({text, {}}, needle, with);
        ASSERT_EQ(matching::replaced_size({text, {}}, needle, with), expected.text.size());
        const std::size_t join_gap = std::size_t(random_int(rng, 0, 12));
        const std::size_t max_edit = std::size_t(random_int(rng, 0, 20));
        std::int64_t count = 0;
        std::size_t from = 0;
        for (;;) {
            const std::size_t split = std::size_t(random_int(rng, 0, int(text.size())));
            const Text pieces_of_text{std::string_view(text).substr(0, split),
                                      std::string_view(text).substr(split)};
            const auto edit =
                matching::next_edit(pieces_of_text, needle, with, from, join_gap, max_edit);
            if (!edit) break;
            ASSERT_GE(edit->begin, from);
            ASSERT_GT(edit->count, 0);
            // An edit begins and ends with a match: it changes nothing it need not.
            ASSERT_TRUE(needle.match_at(pieces_of_text, edit->begin));
            text.replace(edit->begin, edit->end - edit->begin, edit->text);
            from = edit->begin + edit->text.size();
            count += edit->count;
        }
        ASSERT_EQ(text, expected.text) << "search \"" << search << "\" by \"" << with << "\"";
        ASSERT_EQ(count, expected.count);
    }
}

TEST(Matching, ReplacedSizeIsTheLengthOfTheNewText) {
    for (const ReplaceRow& row : replace_rows)
        EXPECT_EQ(matching::replaced_size({row.text, {}}, Needle(row.search), row.replacement),
                  std::string_view(row.result).size())
            << row.name;
}

TEST(Matching, EditsJoinMatchesCloserThanTheGapUpToTheSize) {
    struct Row {
        std::size_t join_gap, max_edit;
        std::vector<std::string> edits;
    };
    // "cat" at 0, 5 and 14 of the text, 2 and 6 bytes apart; replaced by "dog".
    const std::string text = "cat, cat and, cat";
    const Row rows[] = {
        {0, 1000, {"dog", "dog", "dog"}},
        {2, 1000, {"dog", "dog", "dog"}},
        {3, 1000, {"dog, dog", "dog"}},
        {6, 1000, {"dog, dog", "dog"}},
        {7, 1000, {"dog, dog and, dog"}},
        {7, 17, {"dog, dog and, dog"}},
        {7, 16, {"dog, dog", "dog"}},
        {7, 7, {"dog", "dog", "dog"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> got;
        std::size_t from = 0;
        std::string now = text;
        while (const auto e = matching::next_edit({now, {}}, Needle("CAT"), "dog", from,
                                                  row.join_gap, row.max_edit)) {
            got.push_back(e->text);
            now.replace(e->begin, e->end - e->begin, e->text);
            from = e->begin + e->text.size();
        }
        EXPECT_EQ(got, row.edits) << row.join_gap << " " << row.max_edit;
        EXPECT_EQ(now, "dog, dog and, dog");
    }
}

}  // namespace
