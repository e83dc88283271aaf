// Full default case mappings, and the pieces a huge text is converted in.
#include "editor/case_mapping.h"

#include <gtest/gtest.h>

#include <random>

#include "support/random_text.h"

namespace {

using case_mapping::Case;

// The fields are std::string and not C strings, so that a row can hold a NUL byte. The name
// becomes part of the test's name, where only letters, digits and underscores are allowed.
struct MappingCase {
    const char* name;
    std::string text;
    std::string upper;
    std::string lower;
};

class MappingTable : public ::testing::TestWithParam<MappingCase> {};

// Both mappings start from the same text, not one from the other's result, because they don't
// reverse: "straße" gives "STRASSE".
TEST_P(MappingTable, UpperAndLower) {
    const MappingCase& c = GetParam();
    EXPECT_EQ(case_mapping::convert(c.text, Case::upper), c.upper);
    EXPECT_EQ(case_mapping::convert(c.text, Case::lower), c.lower);
}

// The sigma rows show that its lower case depends on its neighbours: "ς" after a letter when no
// letter follows, otherwise "σ". Marks such as an apostrophe or a full stop are looked through, so
// "ΑΣ." ends in "ς" but "ΑΣ'Α" keeps "σ".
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

TEST(CaseMapping, CutBytesAreAsciiWithoutCaseAndNotIgnorable) {
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // These marks are ASCII without case, but the sigma rule looks past them, so a cut there
        // could hide the letter that decides its form.
        const bool ignorable = c == '\'' || c == '.' || c == ':' || c == '^' || c == '`';
        // Bytes from 0x80 up belong to longer UTF-8 sequences, so a cut after one could split a
        // character.
        EXPECT_EQ(case_mapping::is_cut_byte(static_cast<unsigned char>(c)),
                  c < 0x80 && !letter && !ignorable)
            << c;
    }
}

// Converting piece by piece, cut where piece_end says, gives what converting the whole gives.
TEST(CaseMapping, PiecesConvertAsTheWholeText) {
    std::mt19937 rng(11);
    // Mixes sigma with the marks it looks through, letters that grow when converted, and places
    // where a cut is allowed.
    const std::vector<std::string> pieces = {"Σ", "Α", "a", "ß", "İ", "ж",      " ", "\n", ".",
                                             "'", "1", ":", "ﬁ", "ς", "\u0301", "Ж", "^"};
    for (int round = 0; round < 400; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 60));
        // Often shorter than a word, so that piece_end has to go beyond the size asked for.
        const std::size_t size = static_cast<std::size_t>(random_int(rng, 1, 12));
        for (Case to : {Case::upper, Case::lower}) {
            std::string joined;
            std::string_view rest = text;
            while (!rest.empty()) {
                const std::size_t end = case_mapping::piece_end(rest, size);
                // An end of 0 would leave rest as it is and loop without end.
                ASSERT_GT(end, 0u);
                joined += case_mapping::convert(rest.substr(0, end), to);
                rest.remove_prefix(end);
            }
            EXPECT_EQ(joined, case_mapping::convert(text, to)) << text << " by " << size;
        }
    }
}

TEST(CaseMapping, PieceEndPrefersALineBreakAndNeverSplitsAWord) {
    // The space in "ab\ncd ef" also lies within 7 bytes, but the line break wins and the piece
    // ends after it, at 3.
    EXPECT_EQ(case_mapping::piece_end("ab\ncd ef", 7), 3u);
    EXPECT_EQ(case_mapping::piece_end("abc def", 5), 4u);
    EXPECT_EQ(case_mapping::piece_end("abcdef gh", 3), 7u);  // the first cut beyond
    // With no place to cut, the piece is the whole text, however far over the size.
    EXPECT_EQ(case_mapping::piece_end("abcdefgh", 3), 8u);
    EXPECT_EQ(case_mapping::piece_end("ab", 5), 2u);
}

}  // namespace
