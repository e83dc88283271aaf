#include "core/editor/text_stats.h"

#include <bit>
#include <cstring>

#include "core/simd.h"
#include "core/utf8.h"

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

namespace {

using utf8::high_bits;
using utf8::low_bits;

// For eight ASCII bytes: the high bit of each byte set where the byte is >= n (n <= 0x80).
constexpr std::uint64_t at_least(std::uint64_t x, unsigned n) {
    return (x + low_bits * (0x80 - n)) & high_bits;
}

// The high bit of each byte set where the ASCII byte is whitespace: 0x09..0x0D or 0x1C..0x20.
constexpr std::uint64_t ascii_spaces(std::uint64_t x) {
    return (at_least(x, 0x09) & ~at_least(x, 0x0E)) | (at_least(x, 0x1C) & ~at_least(x, 0x21));
}

constexpr bool ascii_space(unsigned char b) {
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20);
}

#if SKERRIN_SSE2
// Sixteen bytes at once, when they hold only ASCII and whole characters of two bytes from U+00C0
// on (none of them whitespace): the Cyrillic of Russian text, which sent the eight-byte loop byte
// by byte through every line that holds any. A start is then a byte that is neither whitespace
// nor a continuation byte, right after an ASCII whitespace byte (or, for the first byte, after
// `prev_space`). Gives false, changing nothing, for any other sixteen bytes.
SKERRIN_POPCNT inline bool count_16(const char* p, bool& prev_space, Counts& counts) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto below = [&](int n) { return _mm_cmplt_epi8(v, _mm_set1_epi8(char(n))); };
    const auto above = [&](int n) { return _mm_cmpgt_epi8(v, _mm_set1_epi8(char(n))); };
    const unsigned high = unsigned(_mm_movemask_epi8(v));
    unsigned continuation = 0;
    if (high != 0) {
        // As signed bytes, 0x80..0xBF are below 0xC0 and 0xC3..0xDF lie between 0xC2 and 0xE0.
        continuation = unsigned(_mm_movemask_epi8(below(0xC0)));
        const unsigned lead = unsigned(_mm_movemask_epi8(_mm_and_si128(above(0xC2), below(0xE0))));
        // Every high byte a lead or a continuation, each lead followed by one continuation
        // and each continuation preceded by a lead, all inside these sixteen bytes.
        if ((continuation | lead) != high || continuation != (lead << 1)) return false;
    }
    const unsigned space = unsigned(_mm_movemask_epi8(_mm_or_si128(
        _mm_and_si128(above(0x08), below(0x0E)), _mm_and_si128(above(0x1B), below(0x21)))));
    const unsigned before = (space << 1) | (prev_space ? 1u : 0u);
    counts.word_starts += std::popcount(~space & ~continuation & before & 0xFFFFu);
    counts.characters += 16 - std::popcount(continuation);
    prev_space = (space >> 15) != 0;
    return true;
}
#endif

}  // namespace

std::int64_t count_characters(std::string_view text) {
    return static_cast<std::int64_t>(text.size()) - utf8::count_continuation_bytes(text);
}

SKERRIN_POPCNT Counts count_text(std::string_view text, bool after_space) {
    Counts counts;
    bool prev_space = after_space;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
#if SKERRIN_SSE2
        if (i + 16 <= size && count_16(text.data() + i, prev_space, counts)) {
            i += 16;
            continue;
        }
#endif
        // Eight ASCII bytes at once: a start is a non-space byte right after a space.
        if (i + 8 <= size) {
            const std::uint64_t x = utf8::load_word(text.data() + i);
            if ((x & high_bits) == 0) {
                const std::uint64_t space = ascii_spaces(x);
                const std::uint64_t before = (space << 8) | (prev_space ? 0x80u : 0u);
                counts.word_starts += std::popcount(~space & high_bits & before);
                counts.characters += 8;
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
        } else if (utf8::is_continuation(b)) {
            ++i;  // stray, or the tail of a character that began before the stretch: no character
            continue;
        } else if (b >= 0xC3 && b <= 0xDF && i + 1 < size &&
                   utf8::is_continuation(static_cast<unsigned char>(text[i + 1]))) {
            // U+00C0..U+07FF (Latin letters with marks, Greek, Cyrillic, Hebrew, Arabic) hold no
            // whitespace: the two whitespace characters with two bytes start with 0xC2.
            space = false;
            i += 2;
        } else {
            // The character's stray continuation bytes, if any, go with it.
            const utf8::Character c = utf8::decode(text, i);
            space = is_whitespace(c.code_point);
            i += c.length;
        }
        ++counts.characters;
        counts.word_starts += !space && prev_space;
        prev_space = space;
    }
    return counts;
}

std::int64_t count_word_starts(std::string_view text, bool after_space) {
    return count_text(text, after_space).word_starts;
}

void PieceCounter::count(std::string_view stretch) {
    if (stretch.empty()) return;
    const Counts c = count_text(stretch, after_space);
    counts.characters += c.characters;
    counts.word_starts += c.word_starts;
    // Stray continuation bytes alone belong to the character before them and change nothing.
    if (const std::size_t last = utf8::character_start(stretch, stretch.size() - 1);
        last != std::string_view::npos)
        after_space = is_whitespace(utf8::decode(stretch, last).code_point);
}

void PieceCounter::add(std::string_view piece) {
    std::size_t i = 0;
    if (carried > 0) {
        while (carried < wanted && i < piece.size() &&
               utf8::is_continuation(static_cast<unsigned char>(piece[i])))
            carry[carried++] = piece[i++];
        if (carried < wanted && i == piece.size()) return;  // still cut off
        count({carry, carried});
        carried = 0;
    }
    const std::string_view rest = piece.substr(i);
    if (rest.empty()) return;
    const std::size_t last = utf8::character_start(rest, rest.size() - 1);
    if (last != std::string_view::npos) {
        const std::size_t announced =
            utf8::announced_length(static_cast<unsigned char>(rest[last]));
        if (announced > rest.size() - last) {
            count(rest.substr(0, last));
            carried = rest.size() - last;
            wanted = announced;
            std::memcpy(carry, rest.data() + last, carried);
            return;
        }
    }
    count(rest);
}

Counts PieceCounter::finish() {
    if (carried > 0) count({carry, carried});
    carried = 0;
    return counts;
}

Totals count_document(std::string_view text) {
    Totals t;
    bool prev_space = true;
    std::size_t i = utf8::next_start(text, 0);
    while (i < text.size()) {
        const auto [c, length] = utf8::decode(text, i);
        i += length;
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
