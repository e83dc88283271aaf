/*
 * Runs a keyword and comment highlighter along several routes over the same text and requires
 * equal answers. One route hands the whole document to reference_scan; the other cuts the text at
 * LF, calls scan_line or style_line on each line and moves the results back to document offsets.
 * Tables pin exact spans and masks first, then two seeded random tests compare the routes on
 * thousands of generated texts. Spans are half-open byte ranges, and since scan_line has an order
 * of its own, its lists go through sorted() before they are compared with the reference.
 */
#include "core/appearance/highlight_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace hs = highlight_scan;

namespace highlight_scan {
// Readable failure messages instead of gtest's byte dumps.
void PrintTo(const Span& s, std::ostream* os) {
    *os << (s.kind == Kind::keyword ? "keyword" : "comment") << '[' << s.begin << ',' << s.end
        << ')';
}
}  // namespace highlight_scan

namespace {

// Styles as a readable mask: '.' default, 'K' keyword, 'C' comment.
char mask_char(unsigned char style) {
    switch (style) {
        case hs::style_default:
            return '.';
        case hs::style_keyword:
            return 'K';
        case hs::style_comment:
            return 'C';
        // A value that is none of the three styles becomes '?', a character no expected mask in
        // the tables uses, so a stray style byte fails the comparison and shows where it is.
        default:
            return '?';
    }
}

std::string to_mask(const std::vector<unsigned char>& styles) {
    std::string m;
    for (unsigned char s : styles) m += mask_char(s);
    return m;
}

// What the editor shows, byte by byte: style_line on each line, LF bytes left at the default
// style.
std::vector<unsigned char> styles_by_lines(std::string_view text) {
    // Starts from a filler instead of zeros, so that a byte style_line does not write keeps 0xEE
    // rather than whatever zero would mean. The LF bytes, which no line covers, are set by hand
    // further down.
    std::vector<unsigned char> styles(text.size(), 0xEE);
    std::size_t start = 0;
    for (;;) {
        // Each pass takes the line [start, end) without its LF. For "# a\nif b" the first pass has
        // start 0 and end 3, the second has start 4, finds no LF and ends at the text size, 8.
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        // An exactly sized copy, so that a read past the line's end is caught by sanitizers.
        const std::vector<char> line(text.begin() + start, text.begin() + end);
        // The output pointer is moved to the line's own place in the document, so style_line
        // writes straight into the final array and may write no more than the line's length.
        hs::style_line({line.data(), line.size()}, styles.data() + start);
        // The exit is tested after the line has been styled, so the text behind the last LF is
        // handled too, even when it is empty: "#\n\n#" gives the lines "#", "" and "#", and ""
        // gives one empty line.
        if (lf == std::string_view::npos) break;
        styles[lf] = hs::style_default;
        start = lf + 1;
    }
    return styles;
}

// scan_line over each line, shifted to document offsets.
std::vector<hs::Span> spans_by_lines(std::string_view text) {
    // Walks the text in the same way as styles_by_lines but collects spans. The result keeps
    // scan_line's order within each line, so over the whole document it need not be sorted by
    // begin.
    std::vector<hs::Span> all;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        const std::vector<char> line(text.begin() + start, text.begin() + end);
        // A fresh list for each line, because the shift below adds this line's start to everything
        // in it; spans left from an earlier line would be shifted twice.
        std::vector<hs::Span> spans;
        hs::scan_line({line.data(), line.size()}, spans);
        // Offsets from scan_line count from the line's first byte. In "# a\nif b" the keyword is
        // found at [0,2) of the second line, and adding start 4 gives [4,6).
        for (hs::Span s : spans) all.push_back({s.begin + start, s.end + start, s.kind});
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return all;
}

// Turns reference spans into the style array the editor would show, which lets a span list be
// compared with the output of style_line.
std::vector<unsigned char> styles_from_spans(std::size_t size, const std::vector<hs::Span>& spans) {
    std::vector<unsigned char> styles(size, hs::style_default);
    for (const hs::Span& s : spans)
        if (s.kind == hs::Kind::keyword)
            std::fill(styles.begin() + s.begin, styles.begin() + s.end, hs::style_keyword);
    // Comments are painted in a second pass so that they win over keywords inside them. In "x = 1
    // # if y" the keyword [9,11) is painted first and then covered by the comment [7,13), which
    // leaves only 'C' from byte 7 on.
    for (const hs::Span& s : spans)
        if (s.kind == hs::Kind::comment)
            std::fill(styles.begin() + s.begin, styles.begin() + s.end, hs::style_comment);
    return styles;
}

// Works on its own copy, so the caller's list keeps its order. Equal begins fall back to the kind,
// which gives one definite order. The list {kw(9, 11), comment(7, 13)} comes back with the comment
// first.
std::vector<hs::Span> sorted(std::vector<hs::Span> v) {
    std::sort(v.begin(), v.end(), [](const hs::Span& a, const hs::Span& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.kind < b.kind;
    });
    return v;
}

// Both ends count bytes, not characters, and the end is exclusive: kw(0, 3) covers "def".
hs::Span kw(std::size_t b, std::size_t e) {
    return {b, e, hs::Kind::keyword};
}
hs::Span comment(std::size_t b, std::size_t e) {
    return {b, e, hs::Kind::comment};
}

// One line of text with the answers expected for it. The views point at string literals, which
// live for the whole program, so the cases can be copied around freely.
struct LineCase {
    const char* name;
    std::string_view line;
    std::string_view shown;       // one mask char per byte
    // A keyword is listed even when it lies inside a comment, and the comment stands last, as in
    // {kw(9, 11), comment(7, 13)}. The mask shows only the comment there.
    std::vector<hs::Span> spans;  // in scan_line's order
};

class SingleLine : public ::testing::TestWithParam<LineCase> {};

// Three functions must agree on one line: scan_line on the spans in the order written, style_line
// on the mask, and reference_scan on the same spans ordered by begin.
TEST_P(SingleLine, SpansAndDisplayedStyles) {
    const LineCase& c = GetParam();
    ASSERT_EQ(c.line.size(), c.shown.size()) << "mask must cover every byte";

    std::vector<hs::Span> spans;
    hs::scan_line(c.line, spans);
    EXPECT_EQ(spans, c.spans);

    std::vector<unsigned char> styles(c.line.size());
    // For the empty line the array has no elements and data() may be null, so this call also
    // covers a zero-length line.
    hs::style_line(c.line, styles.data());
    EXPECT_EQ(to_mask(styles), c.shown);

    // The reference result is not sorted here, so reference_scan must itself return spans by
    // ascending begin.
    EXPECT_EQ(hs::reference_scan(c.line), sorted(c.spans));
}

// Byte lengths: "ж" is 2 bytes, "٣" (Arabic-Indic three, Nd) 2, U+0301 (combining acute) 2.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleLine,
    ::testing::Values(
        LineCase{"def_at_start", "def f():", "KKK.....", {kw(0, 3)}},
        LineCase{"def_inside_words", "define undef my_def def2", "........................", {}},
        LineCase{"def_between_punctuation",
                 "x.def (def) def:",
                 "..KKK..KKK..KKK.",
                 {kw(2, 5), kw(7, 10), kw(12, 15)}},
        LineCase{"for_in", "for item in items:", "KKK......KK.......", {kw(0, 3), kw(9, 11)}},
        LineCase{"print_call", "print(value)", "KKKKK.......", {kw(0, 5)}},
        LineCase{"cyrillic_neighbours", "if\u0436 \u0436if", ".........", {}},
        LineCase{"hash_inside_quotes_starts_comment",
                 "s = 'a # b'  # note",
                 ".......CCCCCCCCCCCC",
                 {comment(7, 19)}},
        LineCase{"keyword_inside_comment",
                 "x = 1  # if y",
                 ".......CCCCCC",
                 {kw(9, 11), comment(7, 13)}},
        LineCase{"lone_hash", "#", "C", {comment(0, 1)}},
        LineCase{"case_matters", "Def TRUE true", ".............", {}},
        LineCase{"underscore_and_digits_are_word", "_if if_ 1if if1", "...............", {}},
        LineCase{"non_ascii_digit_is_word", "if\u0663", "....", {}},
        LineCase{"capitalised_constants",
                 "(True,False,None)",
                 ".KKKK.KKKKK.KKKK.",
                 {kw(1, 5), kw(6, 11), kw(12, 16)}},
        LineCase{"combining_mark_is_not_word", "if\u0301", "KK..", {kw(0, 2)}},
        // Bytes that are not well-formed: a lead byte without its continuation reads as U+FFFD,
        // a non-word character; a stray continuation byte belongs to the character before it,
        // so the neighbour that counts is the one past it.
        LineCase{"lead_byte_cut_short_is_not_word", "\xD0if \xE2\x82", ".KK...", {kw(1, 3)}},
        LineCase{"stray_after_a_letter_keeps_it_a_letter", "\u00e9\xA9if", ".....", {}},
        LineCase{"stray_after_a_keyword_looks_past_it",
                 "if\x80\u0436 in\x80 ",
                 "......KK..",
                 {kw(6, 8)}},
        LineCase{"tab_and_colon", "\telse:", ".KKKK.", {kw(1, 5)}},
        LineCase{"second_hash_is_inside_comment", "a # b # c", "..CCCCCCC", {comment(2, 9)}},
        LineCase{"keyword_touching_hash", "pass#x", "KKKKCC", {kw(0, 4), comment(4, 6)}},
        LineCase{"empty_line", "", "", {}},
        // The scan works in 64-byte blocks; these put runs across the block boundary.
        LineCase{"keyword_across_block_boundary",
                 "                                                              import",
                 "..............................................................KKKKKK",
                 {kw(62, 68)}},
        LineCase{"long_word_across_block_boundary",
                 "                                                              importer",
                 "......................................................................",
                 {}},
        LineCase{"keyword_after_long_word",
                 "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx as",
                 ".....................................................................KK",
                 {kw(69, 71)}},
        // A keyword at the start of a block whose word began in the block before.
        LineCase{"word_continuing_into_next_block",
                 "                                                            xxxxelse",
                 "....................................................................",
                 {}},
        // The run fills the block to its last bit, and the next block starts with a letter.
        LineCase{"keyword_ending_a_block_then_cyrillic",
                 "                                                            None\u0436",
                 "..................................................................",
                 {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct DocCase {
    const char* name;
    std::string_view text;
    std::string_view shown;
    std::vector<hs::Span> spans;  // sorted by begin
};

class Document : public ::testing::TestWithParam<DocCase> {};

// Treats the text as a whole and line by line. The rows are about what a line break does: it ends
// a comment, it separates words, and "de\nf" does not join into a keyword.
TEST_P(Document, ReferenceAndLineByLineAgree) {
    const DocCase& c = GetParam();
    ASSERT_EQ(c.text.size(), c.shown.size());
    EXPECT_EQ(hs::reference_scan(c.text), c.spans);
    // Sorting is needed because the per-line lists put a comment after the keywords inside it,
    // while the table is ordered by begin.
    EXPECT_EQ(sorted(spans_by_lines(c.text)), c.spans);
    EXPECT_EQ(to_mask(styles_by_lines(c.text)), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Document,
    ::testing::Values(
        DocCase{"empty", "", "", {}},
        DocCase{"hash_at_document_end", "x #", "..C", {comment(2, 3)}},
        DocCase{"keyword_split_by_line_break", "de\nf", "....", {}},
        DocCase{"comment_stops_at_line_break", "# a\nif b", "CCC.KK..", {comment(0, 3), kw(4, 6)}},
        DocCase{"line_break_is_a_boundary",
                "x=1\nreturn\nNone",
                "....KKKKKK.KKKK",
                {kw(4, 10), kw(11, 15)}},
        DocCase{"cyrillic_words_across_lines",
                "\u0436\nin\n\u0436in in\u0436",
                "...KK..........",
                {kw(3, 5)}},
        DocCase{"hash_then_empty_lines", "#\n\n#", "C..C", {comment(0, 1), comment(3, 4)}}),
    [](const ::testing::TestParamInfo<DocCase>& info) { return std::string(info.param.name); });

// The comparison covers order as well as content, so adding, removing or moving a keyword has to
// be matched by a change to this list.
TEST(Keywords, FixedOrder) {
    const std::vector<std::string_view> expected = {
        "def", "class", "import", "from",  "return", "if",    "elif", "else", "while", "for",
        "in",  "try",   "except", "print", "True",   "False", "None", "pass", "with",  "as"};
    EXPECT_EQ(std::vector<std::string_view>(hs::keywords().begin(), hs::keywords().end()),
              expected);
}

// Takes the words from keywords() itself, so a keyword added later is tested without a change
// here.
TEST(Keywords, EachMatchesAloneAndNotWithAWordNeighbour) {
    for (std::string_view word : hs::keywords()) {
        const std::string w(word);
        std::vector<hs::Span> spans;
        hs::scan_line(w, spans);
        EXPECT_EQ(spans, std::vector<hs::Span>{kw(0, w.size())}) << w;
        // The first five strings put a word character against one side of the keyword; the last
        // two drop its first or last letter. "elif" gives "lif" and "eli", neither of them a
        // keyword. A new keyword equal to another one less an end letter would make this test fail
        // although the scanner is right.
        for (const std::string& near : {w + "_", "_" + w, w + "9", "\u0436" + w, w + "\u0436",
                                        w.substr(1), w.substr(0, w.size() - 1)}) {
            // The list still holds the keyword's own span from the check above, or spans from the
            // previous string, and must be emptied before it can show that nothing was found.
            spans.clear();
            hs::scan_line(near, spans);
            EXPECT_TRUE(spans.empty()) << near;
        }
    }
}

struct CharCase {
    const char* name;
    // A code point rather than a byte, wide enough to hold 0x110000, the first value past the end
    // of Unicode.
    char32_t c;
    bool word;
};

class WordChar : public ::testing::TestWithParam<CharCase> {};

TEST_P(WordChar, Classifies) {
    // The cast makes the stream print a number instead of treating the value as a character. There
    // is no padding, so U+0436 appears as "U+436".
    EXPECT_EQ(hs::is_word_char(GetParam().c), GetParam().word)
        << "U+" << std::hex << static_cast<std::uint32_t>(GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordChar,
    ::testing::Values(
        CharCase{"small_latin", U'a', true}, CharCase{"capital_latin", U'Z', true},
        CharCase{"underscore", U'_', true}, CharCase{"ascii_digit", U'7', true},
        CharCase{"cyrillic_zhe", U'\u0436', true},
        CharCase{"arabic_indic_digit_nd", U'\u0663', true}, CharCase{"han_lo", U'\u4E2D', true},
        CharCase{"math_bold_capital_lu", U'\U0001D400', true}, CharCase{"space", U' ', false},
        CharCase{"tab", U'\t', false}, CharCase{"hash", U'#', false},
        CharCase{"quote", U'\'', false}, CharCase{"line_feed", U'\n', false},
        CharCase{"combining_acute_mn", U'\u0301', false},
        CharCase{"roman_numeral_nl", U'\u2162', false}, CharCase{"euro_sign_sc", U'\u20AC', false},
        CharCase{"emoji_so", U'\U0001F600', false},
        CharCase{"replacement_character", U'\uFFFD', false},
        CharCase{"beyond_unicode", char32_t{0x110000}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Random documents from fragments chosen to put every kind of neighbour next to a keyword,
// including ill-formed UTF-8, which must count as non-word the same way on both paths.
TEST(Differential, LineStylesMatchReference) {
    // Beside whole keywords there are pieces that join into one, such as "de" and "f" or "el" and
    // "if", so a keyword can arise across two fragments. "#" and "\n" are listed twice, which
    // doubles their chance of being picked.
    const std::vector<std::string> fragments = {
        "def",
        "class",
        "import",
        "from",
        "return",
        "if",
        "elif",
        "else",
        "while",
        "for",
        "in",
        "try",
        "except",
        "print",
        "True",
        "False",
        "None",
        "pass",
        "with",
        "as",
        "de",
        "f",
        "el",
        "x",
        "ab",
        "Z",
        "\u0436",
        "\u0416\u0438",
        "0",
        "9",
        "\u0663",
        "_",
        " ",
        "  ",
        "#",
        "#",
        "\n",
        "\n",
        "(",
        ")",
        ":",
        ".",
        ",",
        "=",
        "'",
        "\"",
        "\t",
        "\u00e9",      // é, 2-byte letter
        "\u0301",      // combining mark, 2 bytes, non-word
        "\u4e2d",      // 3-byte letter
        "\u20ac",      // 3-byte symbol
        "\u0967",      // Devanagari digit one, 3 bytes, Nd
        "\U0001D400",  // 4-byte letter
        "\U0001F600",  // 4-byte symbol
        "\x80",
        "\xD0",
        "\xE0\x80",
        "\xFF",
        "\xED\xA0\x80",
        "\xF0\x9F\x98",  // ill-formed
    };
    // A fixed seed repeats the same documents from run to run with a given standard library. The
    // distributions may map the numbers differently in another library, so a failing document is
    // best copied from the message.
    std::mt19937 rng(20240611);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    std::uniform_int_distribution<int> count(0, 120);
    std::size_t keyword_docs = 0, long_lines = 0;
    for (int round = 0; round < 5000; ++round) {
        // Every other document is one long line, to cross the scan's 64-byte blocks often.
        const bool one_line = round % 2 == 1;
        std::string text;
        // The length is drawn once, as the loop starts. It can be 0, which tests the empty
        // document.
        for (int k = count(rng); k > 0; --k) {
            const std::string& f = fragments[pick(rng)];
            // In one-line rounds a picked LF is replaced by a space instead of being skipped, so
            // the words on its two sides stay apart.
            text += one_line && f == "\n" ? std::string(" ") : f;
        }
        // Adds 0 or 1. More than 128 bytes means the line reaches into at least a third 64-byte
        // block.
        long_lines += one_line && text.size() > 128;

        const std::vector<hs::Span> reference = hs::reference_scan(text);
        // Painting the reference spans gives the style array to expect, with comments over
        // keywords as on screen.
        const auto expected = styles_from_spans(text.size(), reference);
        // Compared as masks so that a mismatch can be read off by position. ASSERT ends the test
        // at the first bad document, whose text is in the message.
        ASSERT_EQ(to_mask(styles_by_lines(text)), to_mask(expected)) << "document: " << text;
        ASSERT_EQ(sorted(spans_by_lines(text)), reference) << "document: " << text;
        // Counts documents with at least one keyword, including a keyword inside a comment, since
        // the reference lists those as well.
        keyword_docs += std::any_of(reference.begin(), reference.end(),
                                    [](const hs::Span& s) { return s.kind == hs::Kind::keyword; });
    }
    // Guards against a generator that never exercises the keyword path.
    EXPECT_GT(keyword_docs, 1000u);
    // Half of the 5000 rounds, 2500, build one long line; more than 500 of them must pass the
    // 128-byte mark, or the block edges were hardly tested.
    EXPECT_GT(long_lines, 500u);
}

// A stretch of a long line, widened by keyword_context and cut at character boundaries as the
// editor does, finds exactly the keywords the whole line has there.
TEST(Differential, StretchKeywordsMatchTheWholeLine) {
    // There is no "#" and no LF among these, so no comment can paint over a keyword and the style
    // mask of a line shows every keyword in it. Adding "#" would break that use of the mask as the
    // expected answer.
    const std::vector<std::string> fragments = {
        "def",    "class",  "import",     "return",     "if",     "in",  "as",
        "None",   "de",     "f",          "x",          "_",      "9",   " ",
        "  ",     "(",      ")",          ".",          "'",      "\t",  "\u0436",
        "\u00e9", "\u4e2d", "\U0001D400", "\U0001F600", "\u0301", "ifж", "жif"};
    std::mt19937 rng(77);
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    const auto boundary = [](const std::string& t, std::size_t at) {
        while (at > 0 && at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    std::size_t keywords_seen = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        for (int k = std::uniform_int_distribution<int>(1, 80)(rng); k > 0; --k)
            line += fragments[pick(rng)];
        std::vector<unsigned char> expected(line.size());
        // The whole line is styled once, and the part of it inside the stretch is the answer the
        // stretch must reproduce.
        hs::style_line(line, expected.data());
        std::size_t begin =
            boundary(line, std::uniform_int_distribution<std::size_t>(0, line.size())(rng));
        std::size_t end =
            boundary(line, std::uniform_int_distribution<std::size_t>(0, line.size())(rng));
        // The two ends are drawn independently and may come in either order. They may also be
        // equal; the stretch is then empty and both masks are empty strings.
        if (begin > end) std::swap(begin, end);
        // The test before the subtraction keeps the unsigned value from wrapping when the stretch
        // begins near the start of the line. boundary() can then only move the cut further left,
        // so the context does not shrink.
        const std::size_t from =
            boundary(line, begin > hs::keyword_context ? begin - hs::keyword_context : 0);
        std::size_t to = std::min(line.size(), end + hs::keyword_context);
        // The right cut moves forward to the next character, the opposite of boundary(), because
        // stepping back would take away part of the promised context.
        if (to < line.size()) {
            while (to < line.size() && (static_cast<unsigned char>(line[to]) & 0xC0) == 0x80) ++to;
        }
        std::vector<hs::Span> found;
        // The two flags say whether each end of the piece is also an end of the line. At a line
        // end there is no neighbour to ask about; at a cut the neighbour exists but lies outside
        // the piece.
        hs::keywords_in_stretch(std::string_view(line).substr(from, to - from), from == 0,
                                to == line.size(), found);
        std::string got(end - begin, '.'), want(end - begin, '.');
        // Found spans count from the start of the piece, so from is added and the part in the
        // added context is clipped away. With from 4 and begin 10, a span [5,8) covers line bytes
        // 9 to 11 and marks got[0] and got[1].
        for (const auto& span : found)
            for (std::size_t i = std::max(begin, from + span.begin);
                 i < std::min(end, from + span.end); ++i)
                got[i - begin] = 'K';
        for (std::size_t i = begin; i < end; ++i)
            if (expected[i] == hs::style_keyword) want[i - begin] = 'K';
        // Counts keyword bytes, not keywords: a whole "def" inside the stretch adds 3. The limit
        // after the loop is in the same unit.
        keywords_seen += std::count(want.begin(), want.end(), 'K');
        ASSERT_EQ(got, want) << "line: " << line << " stretch [" << begin << ", " << end << ")";
    }
    EXPECT_GT(keywords_seen, 3000u);
}

}  // namespace
