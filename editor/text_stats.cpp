#include "editor/text_stats.h"

#include <algorithm>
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

std::int64_t count_characters(std::string_view text) {
    std::int64_t continuation = 0;
    for (unsigned char b : text) continuation += (b & 0xC0) == 0x80;
    return static_cast<std::int64_t>(text.size()) - continuation;
}

namespace {

// 1 for the ASCII whitespace bytes; lead bytes of multi-byte whitespace are decoded.
constexpr bool ascii_space(unsigned char b) {
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20);
}

}  // namespace

std::int64_t count_word_starts(std::string_view text, bool after_space) {
    std::int64_t starts = 0;
    bool prev_space = after_space;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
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
