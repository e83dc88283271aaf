// Full default case mappings, and the pieces a huge text is converted in.
#include "core/editor/case_mapping.h"

#include <gtest/gtest.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>

#include <random>

#include "support/random_text.h"

namespace {

using case_mapping::Case;

// The texts are std::string rather than char pointers so that a row can contain NUL bytes, and the
// results may differ in length from the source.
struct MappingCase {
    const char* name;
    std::string text;
    std::string upper;
    std::string lower;
};

class MappingTable : public ::testing::TestWithParam<MappingCase> {};

// Both directions start from the same source text, not from each other's result, because the
// mappings do not reverse: "straße" becomes "STRASSE", which would come back with "ss".
TEST_P(MappingTable, UpperAndLower) {
    const MappingCase& c = GetParam();
    EXPECT_EQ(case_mapping::convert(c.text, Case::upper), c.upper);
    EXPECT_EQ(case_mapping::convert(c.text, Case::lower), c.lower);
}

// A capital sigma becomes ς when a cased letter stands before it and none follows, with ignorable
// characters skipped on both sides. So "Α'Σ" ends in ς, "ΑΣ'Α" keeps σ because a letter follows
// the apostrophe, and a lone "Σ" gives σ because nothing precedes it.
INSTANTIATE_TEST_SUITE_P(
    CaseMapping, MappingTable,
    ::testing::Values(MappingCase{"Empty", "", "", ""},
                      MappingCase{"Ascii", "if x: Return 42", "IF X: RETURN 42", "if x: return 42"},
                      MappingCase{"SharpSGrows", "straße", "STRASSE", "straße"},
                      MappingCase{"FinalSigma", "ΟΔΟΣ ΣΑ", "ΟΔΟΣ ΣΑ", "οδος σα"},
                      MappingCase{"SigmaAloneIsNotFinal", "Σ", "Σ", "σ"},
                      MappingCase{"SigmaBeforeIgnorableAndEnd", "ΑΣ.", "ΑΣ.", "ας."},
                      MappingCase{"SigmaBeforeIgnorableAndLetter", "ΑΣ'Α", "ΑΣ'Α", "ασ'α"},
                      MappingCase{"SigmaAfterIgnorable", "Α'Σ", "Α'Σ", "α'ς"},
                      MappingCase{"TurkishDottedCapitalI", "İi", "İI", "i\u0307i"},
                      MappingCase{"DotlessI", "ı", "I", "ı"},
                      MappingCase{"LigatureFi", "ﬁx", "FIX", "ﬁx"},
                      MappingCase{"GreekWithDialytikaTonosTriples", "ΐ", "\u0399\u0308\u0301", "ΐ"},
                      MappingCase{"ApostropheN", "ŉ", "\u02BCN", "ŉ"},
                      MappingCase{"CyrillicAndLatin", "Привет, World! ёЁ", "ПРИВЕТ, WORLD! ЁЁ",
                                  "привет, world! ёё"},
                      MappingCase{"NoCase", "123 #+ 中文 ☃ \t", "123 #+ 中文 ☃ \t",
                                  "123 #+ 中文 ☃ \t"},
                      MappingCase{"NulBytes", std::string("a\0ж", 4), std::string("A\0Ж", 4),
                                  std::string("a\0ж", 4)},
                      MappingCase{"TitlecaseDigraph", "ǅ", "Ǆ", "ǆ"}),
    [](const auto& info) { return std::string(info.param.name); });

// A search for the letters that decide a sigma stops at a byte that is neither cased nor
// ignorable. Cutting after such a byte therefore cannot separate a sigma from anything that
// matters to it.
TEST(CaseMapping, CutBytesAreAsciiWithoutCaseAndNotIgnorable) {
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // These are the ASCII characters the search looks through. If one of them were a cut byte,
        // "Α'Σ" could be cut after the apostrophe and the sigma would lose sight of the letter
        // before it.
        const bool ignorable = c == '\'' || c == '.' || c == ':' || c == '^' || c == '`';
        EXPECT_EQ(case_mapping::is_cut_byte(static_cast<unsigned char>(c)),
                  c < 0x80 && !letter && !ignorable)
            << c;
    }
}

// ICU's conversion of the whole text in one call: what every piecewise path must give.
std::string whole_text_icu(std::string_view text, Case to) {
    // ICU functions return at once when handed a failed status, so it must start at zero, and a
    // failure in opening the map carries through to the check below.
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);
    const auto fn = to == Case::upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    // The buffer takes the largest possible growth, as for "ΐ", which goes from 2 bytes to 6. The
    // extra byte leaves room for ICU's terminating NUL and keeps the buffer non-empty for an empty
    // text.
    std::string out(text.size() * case_mapping::max_growth + 1, '\0');
    const int32_t n =
        fn(map, out.data(), int32_t(out.size()), text.data(), int32_t(text.size()), &status);
    ucasemap_close(map);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(std::size_t(n));
    return out;
}

// The characters around which the final sigma is decided: capital and small sigmas, cased
// letters, case-ignorable ones (apostrophe, full stop, colon, combining acute, modifier letter),
// characters that are neither, line breaks, and bytes that are not well-formed.
const std::vector<std::string> sigma_context = {
    "Σ", "Σ", "Α", "a", "ß",      "İ",      "ж", " ", "\n", ".",    "'",
    "1", ":", "ﬁ", "ς", "\u0301", "\u02B0", "Ж", "^", "ΐ",  "\x80", "\xCE"};

// Converted in pieces of a few bytes, the text converts as ICU converts it whole, however the
// cuts fall around a final sigma.
TEST(CaseMapping, SmallPiecesConvertAsTheWholeText) {
    // The fixed seed gives the same sequence on each run, so a failing text can be reproduced.
    std::mt19937 rng(11);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = random_text(rng, sigma_context, random_int(rng, 0, 30));
        for (Case to : {Case::upper, Case::lower}) {
            const std::string whole = whole_text_icu(text, to);
            // The smallest limits are shorter than a single Greek letter of 2 bytes, where a piece
            // has to take the whole character anyway; the larger ones put several characters into
            // a piece.
            for (std::size_t limit = 1; limit <= 9; ++limit)
                ASSERT_EQ(case_mapping::convert(text, to, limit), whole)
                    << text << " in pieces of " << limit;
        }
    }
}

// Handed over in pieces cut at random characters, as the editing area's text is.
TEST(CaseMapping, AConverterFedInPiecesConvertsAsTheWholeText) {
    std::mt19937 rng(12);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_text(rng, sigma_context, random_int(rng, 0, 30));
        for (Case to : {Case::upper, Case::lower}) {
            case_mapping::Converter converter(to);
            std::string out;
            std::string_view rest = text;
            while (!rest.empty()) {
                // At least one byte is taken each time, so the loop ends.
                std::size_t cut = std::size_t(random_int(rng, 1, int(rest.size())));
                // Bytes of the form 10xxxxxx continue a character, so the cut moves past them. In
                // "ΑΣ" a cut at 1 moves to 2, between the letters; a stray continuation byte stays
                // with the piece before it.
                while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80)
                    ++cut;
                // The second argument shows what follows, which a sigma at the end of the piece
                // needs. What came before is known to the converter alone, so a single one must
                // take the pieces in order, and out gathers their results.
                converter.convert(rest.substr(0, cut), rest.substr(cut), out);
                rest.remove_prefix(cut);
            }
            ASSERT_EQ(out, whole_text_icu(text, to)) << text;
        }
    }
}

// limit is in bytes: 2 puts one Greek letter in each piece, 4 puts two.
struct SeamRow {
    const char* name;
    const char* text;
    std::size_t limit;
    const char* lower;
};

// A sigma at a seam, its deciding neighbour on the other side.
const SeamRow seam_rows[] = {
    {"FinalAfterTheSeam", "ΑΣ", 2, "ας"},
    {"NotFinalBeforeALetterAfterTheSeam", "ΑΣΑ", 4, "ασα"},
    {"IgnorableCharactersAcrossTheSeam", "Α'''Σ", 3, "α'''ς"},
    {"FollowedAcrossIgnorables", "ΑΣ''Α", 2, "ασ''α"},
    {"FinalBeforeIgnorablesAndSpace", "ΑΣ'' Α", 2, "ας'' α"},
    {"AloneInItsPiece", "ΑΑΣΑΑ", 2, "αασαα"},
    {"EveryPieceASigma", "ΣΣΣΣ", 2, "σσσς"},
    {"AfterAnAsciiLine", "ab\nΣ", 1, "ab\nσ"},
    {"AfterAsciiLetters", "abΣ", 1, "abς"},
};

class SigmaSeams : public ::testing::TestWithParam<SeamRow> {};

// In "ΑΣ" at limit 2 the sigma is alone in its piece and becomes ς because the letter of the piece
// before is remembered. "ΣΣΣΣ" gives σσσς, as the last sigma alone has no letter after it.
TEST_P(SigmaSeams, DecidedFromTheWholeText) {
    const SeamRow& row = GetParam();
    EXPECT_EQ(case_mapping::convert(row.text, Case::lower, row.limit), row.lower);
    // ICU converts the same row whole, which checks the expected column itself and not just the
    // code under test.
    EXPECT_EQ(whole_text_icu(row.text, Case::lower), row.lower);
}

INSTANTIATE_TEST_SUITE_P(Rows, SigmaSeams, ::testing::ValuesIn(seam_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The piece size is safe: no character's conversion is more than max_growth times its length.
TEST(CaseMapping, NoCharacterGrowsMoreThanTheBound) {
    std::size_t worst = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates, 0xD800 to 0xDFFF, have no well-formed UTF-8, so the loop jumps over them.
        if (c == 0xD800) c = 0xE000;
        char bytes[4];
        int32_t n = 0;
        // The macro checks neither the code point nor the buffer. Four bytes are enough because
        // the loop stops at 0x10FFFF, and n moves on to the length written.
        U8_APPEND_UNSAFE(bytes, n, c);
        for (Case to : {Case::upper, Case::lower}) {
            const std::size_t out = whole_text_icu({bytes, std::size_t(n)}, to).size();
            // The ratio is rounded up: "ŉ" goes from 2 bytes to 3 and counts as 2, "ΐ" from 2 to 6
            // and counts as 3.
            worst = std::max(worst, (out + std::size_t(n) - 1) / std::size_t(n));
            ASSERT_LE(out, case_mapping::max_growth * std::size_t(n)) << std::hex << c;
        }
    }
    // Equality makes the bound exact: a max_growth larger than some character needs would fail
    // here, though it would pass the check in the loop.
    EXPECT_EQ(worst, case_mapping::max_growth);
}

TEST(CaseMapping, PieceEndPrefersALineBreakThenASpaceThenAnyCharacter) {
    // Offsets are just past the chosen character. The space at 5 would also fit within 7 bytes and
    // give a longer piece, yet the break at 2 wins.
    EXPECT_EQ(case_mapping::piece_end("ab\ncd ef", 7), 3u);
    EXPECT_EQ(case_mapping::piece_end("abc def", 5), 4u);
    EXPECT_EQ(case_mapping::piece_end("abcdef gh", 3), 3u);
    EXPECT_EQ(case_mapping::piece_end("жжжж", 3), 2u);  // not inside a character
    // The limit is smaller than the first character, and the result exceeds it: a piece of no
    // bytes would leave the conversion standing still.
    EXPECT_EQ(case_mapping::piece_end("😀😀", 2), 4u);    // the first character whole
    EXPECT_EQ(case_mapping::piece_end("ab", 5), 2u);
}

}  // namespace
