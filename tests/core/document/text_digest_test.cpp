#include "core/document/text_digest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

TEST(TextDigest, PiecesGiveTheDigestOfTheWhole) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        std::string text(std::uniform_int_distribution<int>(0, 5000)(rng), '\0');
        for (char& c : text) c = static_cast<char>(rng());
        text_digest::Builder b;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 700)(rng);
            b.add(std::string_view(text).substr(at, n));
            at += n;
        }
        ASSERT_EQ(b.result(), text_digest::of(text));
    }
}

TEST(TextDigest, TellsTextsApart) {
    using namespace std::string_view_literals;
    // Views with their lengths: NUL is a byte of the text like any other.
    const std::string_view texts[] = {""sv,   "a"sv,  "b"sv,    "ab"sv,  "ba"sv, "a\n"sv,
                                      "\n"sv, "\0"sv, "\0\0"sv, "a\0"sv, "\0a"sv};
    for (const std::string_view a : texts)
        for (const std::string_view b : texts)
            EXPECT_EQ(text_digest::of(a) == text_digest::of(b), a == b)
                << testing::PrintToString(std::string(a)) << " and "
                << testing::PrintToString(std::string(b));
    EXPECT_TRUE(text_digest::of("").empty_text());
    EXPECT_FALSE(text_digest::of("x").empty_text());
    // A Digest made by default stands for no text: it is not the empty text's.
    EXPECT_NE(text_digest::Digest{}, text_digest::of(""));
}

}  // namespace
