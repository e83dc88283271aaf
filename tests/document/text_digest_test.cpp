/*
 * Checks that a text digest built piece by piece equals the digest of the whole, and that
 * differing texts get differing digests.
 */
#include "document/text_digest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(TextDigest, PiecesGiveTheDigestOfTheWhole) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        std::string text(std::uniform_int_distribution<int>(0, 5000)(rng), '\0');
        for (char& c : text) c = static_cast<char>(rng());
        text_digest::Builder b;
        for (std::size_t at = 0; at < text.size();) {
            // Zero is drawn too: an empty piece must leave the digest unchanged.
            const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 700)(rng);
            // substr stops at the end of the text: with 100 bytes left and n = 300 it adds 100,
            // and the loop ends.
            b.add(std::string_view(text).substr(at, n));
            at += n;
        }
        ASSERT_EQ(b.result(), text_digest::of(text));
    }
}

TEST(TextDigest, TellsTextsApart) {
    const char* const texts[] = {"",   "a",   "b",  "ab",
                                 "ba", "a\n", "\n", std::string(1, '\0').c_str()};
    for (const char* a : texts)
        for (const char* b : texts)
            EXPECT_EQ(text_digest::of(a) == text_digest::of(b), std::string(a) == std::string(b))
                << '"' << a << "\" and \"" << b << '"';
    // The explicit length keeps the NUL byte, where a C string would end.
    EXPECT_NE(text_digest::of(std::string_view("\0", 1)), text_digest::of(""));
    EXPECT_TRUE(text_digest::of("").empty_text());
    EXPECT_FALSE(text_digest::of("x").empty_text());
}

}  // namespace
