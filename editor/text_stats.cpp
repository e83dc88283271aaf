#include "editor/text_stats.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace text_stats {

bool is_whitespace(char32_t c) {
    if (c <= 0x20) return (c >= 0x09 && c <= 0x0D) || c >= 0x1C;
    if (c < 0x85) return false;
    switch (c) {
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

char32_t decode_at(std::string_view text, std::size_t i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t n = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) {
        length = 1;
        return b0;
    }
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    length = n;
    return c;
}

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// For eight ASCII bytes: the high bit of each byte set where the byte is >= n (n <= 0x80).
constexpr std::uint64_t at_least(std::uint64_t x, unsigned n) {
    return (x + ones * (0x80 - n)) & highs;
}

// The high bit of each byte set where the ASCII byte is whitespace: 0x09..0x0D or 0x1C..0x20.
constexpr std::uint64_t ascii_spaces(std::uint64_t x) {
    return (at_least(x, 0x09) & ~at_least(x, 0x0E)) | (at_least(x, 0x1C) & ~at_least(x, 0x21));
}

constexpr bool ascii_space(unsigned char b) {
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20);
}

}  // namespace

std::int64_t count_characters(std::string_view text) {
    // Continuation bytes are 10xxxxxx; eight bytes at a time, in blocks short enough that the
    // per-byte sums cannot overflow.
    const char* p = text.data();
    std::size_t n = text.size();
    std::int64_t continuation = 0;
    while (n >= 8) {
        std::uint64_t sums = 0;
        const std::size_t block = std::min<std::size_t>(n / 8, 255);
        for (std::size_t k = 0; k < block; ++k, p += 8) {
            const std::uint64_t x = load8(p);
            sums += ((x & ~(x << 1)) & highs) >> 7;
        }
        n -= block * 8;
        for (int k = 0; k < 8; ++k) continuation += (sums >> (8 * k)) & 0xFF;
    }
    for (; n > 0; --n, ++p) continuation += (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    return static_cast<std::int64_t>(text.size()) - continuation;
}

std::int64_t count_word_starts(std::string_view text, bool after_space) {
    std::int64_t starts = 0;
    bool prev_space = after_space;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at once: a start is a non-space byte right after a space.
        if (i + 8 <= size) {
            const std::uint64_t x = load8(text.data() + i);
            if ((x & highs) == 0) {
                const std::uint64_t space = ascii_spaces(x);
                const std::uint64_t before = (space << 8) | (prev_space ? 0x80u : 0u);
                starts += std::popcount(~space & highs & before);
                prev_space = (space >> 63) != 0;
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(text[i]);
        bool space;
        if (b < 0x80) {
            space = ascii_space(b);
            ++i;
        } else if ((b & 0xC0) == 0x80) {
            ++i;  // a continuation byte cut off at the start of the stretch belongs to no character
                  // here
            continue;
        } else {
            std::size_t n;
            space = is_whitespace(decode_at(text, i, n));
            i += n;
        }
        starts += !space && prev_space;
        prev_space = space;
    }
    return starts;
}

std::int64_t count_byte(std::string_view text, char byte) {
    return static_cast<std::int64_t>(std::count(text.begin(), text.end(), byte));
}

Totals count_document(std::string_view text) {
    Totals t;
    bool prev_space = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n;
        const char32_t c = decode_at(text, i, n);
        i += n;
        ++t.characters;
        const bool space = is_whitespace(c);
        if (!space && prev_space) ++t.words;
        prev_space = space;
        if (c == U'\n') ++t.lines;
        if (c != U' ' && c != U'\n') ++t.characters_without_spaces;
    }
    return t;
}

}  // namespace text_stats
