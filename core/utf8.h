// The UTF-8 toolbox of every part that reads the document's bytes: the editing area's buffer, the
// file being loaded, the lines being coloured. The counting, the colouring, the matching and the
// file format all read the text through these helpers, so they agree on every byte.
//
// Bad bytes, one rule everywhere. A character starts at every byte that is not a continuation
// byte (10xxxxxx) and runs up to the next such byte. Its value comes from its first byte and the
// continuation bytes that byte announces; any further continuation bytes are stray: they belong
// to the character before them and change nothing about it. A character whose announced bytes are
// not the well-formed encoding of one code point (a lead byte without all its continuation bytes,
// 0xC0, 0xC1, 0xF5..0xFF, an overlong form, a surrogate, a value above U+10FFFF) reads as U+FFFD,
// which is neither whitespace nor a letter. Continuation bytes at the very start of a text are
// the tail of a character that began before it and belong to no character of the text.
//
// So the characters of any text are exactly its bytes that are not continuation bytes: counts
// add up over any split of a text, a stretch that begins at a character is read as the whole
// text reads it there, and the block-at-a-time counters below agree with a decoder that walks
// one character at a time. Loading refuses every file that is not well-formed throughout
// (core/document/file_format.h), so the rule only keeps the readers in step on bytes that should
// never reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace utf8 {

inline constexpr char32_t replacement = U'\uFFFD';

constexpr bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The bytes a character's first byte announces: 1 for ASCII and for 0xF8..0xFF, 2 to 4 for lead
// bytes, 0 for a continuation byte.
constexpr std::size_t announced_length(unsigned char b) {
    return b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
}

// The lead bytes of well-formed sequences; the others (0xC0, 0xC1, 0xF5..0xFF) never occur.
constexpr bool is_valid_lead(unsigned char b) {
    return b >= 0xC2 && b <= 0xF4;
}

// The second byte a valid lead allows: narrower than 0x80..0xBF exactly where a wider range would
// give an overlong form (after 0xE0, 0xF0), a surrogate (after 0xED) or a value above U+10FFFF
// (after 0xF4).
struct ByteRange {
    unsigned char low, high;
};
constexpr ByteRange second_byte_range(unsigned char lead) {
    switch (lead) {
        case 0xE0:
            return {0xA0, 0xBF};
        case 0xED:
            return {0x80, 0x9F};
        case 0xF0:
            return {0x90, 0xBF};
        case 0xF4:
            return {0x80, 0x8F};
        default:
            return {0x80, 0xBF};
    }
}

// The first byte at or after i that starts a character (text.size() if none does).
constexpr std::size_t next_start(std::string_view text, std::size_t i) {
    while (i < text.size() && is_continuation(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// Where the character that holds text[i] starts: the nearest byte at or before i that is not a
// continuation byte; npos when text[0..i] are all continuation bytes.
constexpr std::size_t character_start(std::string_view text, std::size_t i) {
    while (is_continuation(static_cast<unsigned char>(text[i]))) {
        if (i == 0) return std::string_view::npos;
        --i;
    }
    return i;
}

struct Character {
    char32_t code_point;  // replacement when the bytes are not well-formed
    std::size_t length;   // bytes up to the next character's start, stray ones included
};

// The character that starts at byte i of a text of n bytes, each read as byte_at(k): the one
// reading of decode below for a text that lies in pieces (the editing area's buffer on either
// side of its gap), so a character that runs across a piece's end reads as it does whole.
template <class ByteAt>
constexpr Character decode_across(ByteAt byte_at, std::size_t n, std::size_t i) {
    const unsigned char b0 = byte_at(i);
    const auto stray_end = [&](std::size_t k) {
        while (k < n && is_continuation(byte_at(k))) ++k;
        return k;
    };
    if (b0 < 0x80) {
        if (i + 1 >= n || !is_continuation(byte_at(i + 1))) return {b0, 1};
        return {b0, stray_end(i + 1) - i};
    }
    const std::size_t wanted = announced_length(b0);
    std::size_t k = 1;
    char32_t c = b0 & (0x7F >> wanted);
    while (k < wanted && i + k < n && is_continuation(byte_at(i + k))) {
        c = (c << 6) | (byte_at(i + k) & 0x3F);
        ++k;
    }
    const ByteRange second = second_byte_range(b0);
    const bool well_formed = is_valid_lead(b0) && k == wanted && byte_at(i + 1) >= second.low &&
                             byte_at(i + 1) <= second.high;
    return {well_formed ? c : replacement, stray_end(i + k) - i};
}

// The character that starts at text[i] (i < text.size(), text[i] not a continuation byte; one
// there reads as U+FFFD).
constexpr Character decode(std::string_view text, std::size_t i) {
    return decode_across([text](std::size_t k) { return static_cast<unsigned char>(text[k]); },
                         text.size(), i);
}

// The bytes two texts share at their start and at their end, each cut back to where a character
// starts in both, and never overlapping: what lies between is the least to replace to turn `a`
// into `b` without cutting a character.
struct CommonEnds {
    std::size_t prefix;
    std::size_t suffix;
};
constexpr CommonEnds common_ends(std::string_view a, std::string_view b) {
    const auto continues = [](std::string_view text, std::size_t i) {
        return i < text.size() && is_continuation(static_cast<unsigned char>(text[i]));
    };
    const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
    std::size_t prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
    while (prefix > 0 && (continues(a, prefix) || continues(b, prefix))) --prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && (continues(a, a.size() - suffix) || continues(b, b.size() - suffix)))
        --suffix;
    return {prefix, suffix};
}

// Eight bytes at a time. Lane k of a word is byte k of memory on little-endian machines; the
// masks below mark a lane by its high bit, so a mask's bit count is the number of lanes marked.
inline constexpr std::uint64_t low_bits = 0x0101010101010101ull;
inline constexpr std::uint64_t high_bits = 0x8080808080808080ull;

// memcpy keeps unaligned loads defined behaviour; at -O1 and above it compiles to one mov.
inline std::uint64_t load_word(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The high bit of each continuation byte of v.
constexpr std::uint64_t continuation_lanes(std::uint64_t v) {
    return v & ~(v << 1) & high_bits;
}

// The high bit of each byte of v equal to `byte`, and no other bits. This is the exact form of
// the zero-byte test on v ^ pattern (the shorter one can also flag the byte after a match), so the
// lowest set bit locates the first match.
constexpr std::uint64_t lanes_equal(std::uint64_t v, unsigned char byte) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = v ^ (byte * low_bits);
    return ~(((x & low7) + low7) | x | low7);
}

// The number of lanes `mark` flags over the whole of `text` (the bytes after the last whole word go
// through `mark` one at a time, each alone in the lowest lane). The per-lane counts are summed
// every 255 words, before a lane can overflow: std::count is not vectorised at -O2 and took 30 ms
// of a 100 MB save; this runs at several bytes per cycle.
template <class Mark>
inline std::int64_t count_lanes(std::string_view text, Mark mark) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::int64_t total = 0;
    while (n >= 8) {
        const std::size_t words = n / 8 < 255 ? n / 8 : 255;
        std::uint64_t lanes = 0;
        for (std::size_t k = 0; k < words; ++k, p += 8) lanes += mark(load_word(p)) >> 7;
        n -= words * 8;
        lanes = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
        total += static_cast<std::int64_t>((lanes * 0x0001000100010001ull) >> 48);
    }
    for (; n > 0; --n, ++p) {
        const std::uint64_t one = static_cast<unsigned char>(*p);
        total += static_cast<std::int64_t>((mark(one) & 0x80) >> 7);
    }
    return total;
}

inline std::int64_t count_continuation_bytes(std::string_view text) {
    return count_lanes(text, continuation_lanes);
}

inline std::int64_t count_byte(std::string_view text, char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return count_lanes(text, [b](std::uint64_t v) { return lanes_equal(v, b); });
}

}  // namespace utf8
