#include "document/file_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace file_format {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// memcpy keeps unaligned loads defined behaviour; at -O1 and above it compiles to one mov.
inline std::uint64_t load64(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The high bit of each byte of v equal to `byte`, and no other bits. This is the exact form of
// the zero-byte test on v ^ pattern (the shorter one can also flag the byte after a match), so the
// lowest set bit locates the first match and the bit count is the number of matches.
template <unsigned char byte>
inline std::uint64_t bytes_equal(std::uint64_t v) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = v ^ (byte * kOnes);
    return ~(((x & low7) + low7) | x | low7);
}

inline std::uint64_t carriage_returns(std::uint64_t v) {
    return bytes_equal<'\r'>(v);
}
inline std::uint64_t line_feeds(std::uint64_t v) {
    return bytes_equal<'\n'>(v);
}

// Byte counters in the lanes of one word, summed every 255 words before a lane can overflow:
// std::count is not vectorised at -O2 and took 30 ms of a 100 MB save.
std::size_t count_line_feeds(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t total = 0;
    while (n - i >= 8) {
        const std::size_t words = std::min<std::size_t>((n - i) / 8, 255);
        std::uint64_t lanes = 0;
        for (std::size_t k = 0; k < words; ++k, i += 8) lanes += line_feeds(load64(p + i)) >> 7;
        lanes = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
        total += static_cast<std::size_t>((lanes * 0x0001000100010001ull) >> 48);
    }
    for (; i < n; ++i) total += p[i] == '\n' ? 1 : 0;
    return total;
}

enum class Fault { stray_continuation, invalid_byte, truncated, overlong, surrogate, above_max };

// Kept out of line so the scanning loop carries no string-building code.
[[gnu::noinline, gnu::cold]] Utf8Error make_error(Fault fault, std::size_t offset,
                                                  unsigned char byte) {
    char buf[96];
    const auto at = static_cast<unsigned long long>(offset);
    switch (fault) {
        case Fault::stray_continuation:
            std::snprintf(buf, sizeof buf, "stray UTF-8 continuation byte 0x%02X at offset %llu",
                          static_cast<unsigned>(byte), at);
            break;
        case Fault::invalid_byte:
            std::snprintf(buf, sizeof buf, "invalid UTF-8 byte 0x%02X at offset %llu",
                          static_cast<unsigned>(byte), at);
            break;
        case Fault::truncated:
            std::snprintf(buf, sizeof buf, "truncated UTF-8 sequence at offset %llu", at);
            break;
        case Fault::overlong:
            std::snprintf(buf, sizeof buf, "overlong UTF-8 sequence at offset %llu", at);
            break;
        case Fault::surrogate:
            std::snprintf(buf, sizeof buf, "UTF-8-encoded surrogate at offset %llu", at);
            break;
        case Fault::above_max:
            std::snprintf(buf, sizeof buf, "UTF-8 sequence above U+10FFFF at offset %llu", at);
            break;
    }
    return Utf8Error{offset, buf};
}

// Checks 8 bytes that may hold only ASCII and two-byte sequences (Cyrillic, Greek, Hebrew,
// Arabic with their spaces and punctuation) without a branch on which byte is which: short words
// made a per-character branch mispredict at every space, about 1.8 ns a byte against 0.35 here.
// `carry` is 0x80 when the byte before `v` was a lead byte; on success it becomes the same for
// the last byte of `v`. Little-endian lane order: memory byte k is bits 8k..8k+7.
inline bool two_byte_block_ok(std::uint64_t v, std::uint64_t& carry) {
    const std::uint64_t shifted = v << 1;  // bit 6 of each byte under its bit 7
    const std::uint64_t top_two = v & shifted & kHighBits;
    if (top_two & (v << 2)) return false;  // a byte E0..FF: three- or four-byte sequences
    const std::uint64_t continuation = v & ~shifted & kHighBits;
    const std::uint64_t lead = top_two;
    // C0 and C1 are the leads with bits 1..4 clear; adding 0x7F lifts bit 7 unless all are clear.
    const std::uint64_t overlong_lead =
        lead & ~((v & 0x1E1E1E1E1E1E1E1Eull) + 0x7F7F7F7F7F7F7F7Full);
    if (overlong_lead) return false;
    // Every continuation byte directly after a lead, and nowhere else.
    if (continuation != ((lead << 8) | carry)) return false;
    carry = lead >> 56;
    return true;
}

}  // namespace

std::optional<Utf8Error> find_utf8_error(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Four words per test: one branch per 32 bytes.
        while (n - i >= 32) {
            const std::uint64_t any =
                load64(p + i) | load64(p + i + 8) | load64(p + i + 16) | load64(p + i + 24);
            if (any & kHighBits) break;
            i += 32;
        }
        while (n - i >= 8) {
            const std::uint64_t high = load64(p + i) & kHighBits;
            if (high) {
                if constexpr (std::endian::native == std::endian::little)
                    i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
                break;
            }
            i += 8;
        }

        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t carry = 0;
            bool ascii_again = false;
            while (n - i >= 8) {
                const std::uint64_t v = load64(p + i);
                if (!two_byte_block_ok(v, carry)) break;
                i += 8;
                if ((v & kHighBits) == 0) {
                    ascii_again = true;
                    break;
                }
            }
            if (ascii_again) continue;
            // A lead byte at the end of the last good block is checked again below together with
            // its continuation, so that the scalar code starts on a character boundary.
            if (carry) --i;
        }

        // Character by character for at least one word: faults, three- and four-byte sequences
        // and the last bytes of the buffer. Everything before `i` is known to be well-formed, so
        // the first fault found here is the first in the buffer.
        const std::size_t resume = i + 8;
        while (i < n) {
            const unsigned char b0 = p[i];
            if (b0 < 0x80) {
                ++i;
                if (i >= resume) break;
                continue;
            }
            if (b0 < 0xC2) {
                return make_error(b0 < 0xC0 ? Fault::stray_continuation : Fault::invalid_byte, i,
                                  b0);
            }
            if (b0 < 0xE0) {
                if (n - i < 2 || !is_continuation(p[i + 1]))
                    return make_error(Fault::truncated, i, b0);
                i += 2;
                if (i >= resume) break;
                continue;
            }
            if (b0 < 0xF0) {
                // The second byte decides overlong and surrogate forms, so those are reported
                // even when the sequence is also cut short after it.
                if (n - i < 2 || !is_continuation(p[i + 1]))
                    return make_error(Fault::truncated, i, b0);
                const unsigned char b1 = p[i + 1];
                if (b0 == 0xE0 && b1 < 0xA0) return make_error(Fault::overlong, i, b0);
                if (b0 == 0xED && b1 >= 0xA0) return make_error(Fault::surrogate, i, b0);
                if (n - i < 3 || !is_continuation(p[i + 2]))
                    return make_error(Fault::truncated, i, b0);
                i += 3;
                continue;
            }
            if (b0 < 0xF5) {
                if (n - i < 2 || !is_continuation(p[i + 1]))
                    return make_error(Fault::truncated, i, b0);
                const unsigned char b1 = p[i + 1];
                if (b0 == 0xF0 && b1 < 0x90) return make_error(Fault::overlong, i, b0);
                if (b0 == 0xF4 && b1 >= 0x90) return make_error(Fault::above_max, i, b0);
                if (n - i < 3 || !is_continuation(p[i + 2]))
                    return make_error(Fault::truncated, i, b0);
                if (n - i < 4 || !is_continuation(p[i + 3]))
                    return make_error(Fault::truncated, i, b0);
                i += 4;
                continue;
            }
            return make_error(Fault::invalid_byte, i, b0);
        }
    }
    return std::nullopt;
}

std::size_t normalise_line_breaks(char* data, std::size_t size) {
    std::size_t r = 0;
    std::size_t w = 0;
    while (r < size) {
        // Nothing moves before the first CR, so an LF-only file costs one read of the buffer.
        while (size - r >= 32) {
            const std::uint64_t a = load64(data + r), b = load64(data + r + 8),
                                c = load64(data + r + 16), d = load64(data + r + 24);
            if (carriage_returns(a) | carriage_returns(b) | carriage_returns(c) |
                carriage_returns(d))
                break;
            // All 32 bytes are in registers, so stores that overlap them (w <= r) lose nothing.
            if (w != r) {
                std::memcpy(data + w, &a, 8);
                std::memcpy(data + w + 8, &b, 8);
                std::memcpy(data + w + 16, &c, 8);
                std::memcpy(data + w + 24, &d, 8);
            }
            r += 32;
            w += 32;
        }
        if (size - r < 8) break;
        const std::uint64_t v = load64(data + r);
        const std::uint64_t cr = carriage_returns(v);
        if (cr == 0) {
            if (w != r) std::memcpy(data + w, &v, 8);
            r += 8;
            w += 8;
            continue;
        }
        if constexpr (std::endian::native == std::endian::little) {
            const auto before = static_cast<std::size_t>(std::countr_zero(cr)) / 8;
            // A whole-word store would overwrite [r, w + 8), still to be read, until the text
            // has shrunk by at least 8 bytes; from then on it replaces a byte loop per line.
            if (r - w >= 8) {
                std::memcpy(data + w, &v, 8);
            } else {
                for (std::size_t k = 0; k < before; ++k) data[w + k] = data[r + k];
            }
            r += before;
            w += before;
        } else {
            while (data[r] != '\r') data[w++] = data[r++];
        }
        data[w++] = '\n';
        ++r;
        if (r < size && data[r] == '\n') ++r;
    }
    // The last few bytes.
    while (r < size) {
        const char c = data[r++];
        if (c == '\r') {
            data[w++] = '\n';
            if (r < size && data[r] == '\n') ++r;
        } else {
            data[w++] = c;
        }
    }
    return w;
}

void append_with_separator(std::string& out, std::string_view text, std::string_view separator) {
    if (separator == "\n") {
        out.append(text);
        return;
    }
    const std::size_t breaks = count_line_feeds(text);
    const std::size_t start = out.size();
    const std::size_t total = text.size() - breaks + breaks * separator.size();
    // Eight bytes of slack let every word and every short separator be stored whole, even when
    // only part of it is kept; appending line by line instead cost 160 ms for 100 MB of
    // 40-character lines.
    out.resize(start + total + 8);
    char* dst = out.data() + start;
    const char* src = text.data();
    const char* const end = src + text.size();

    std::uint64_t separator_word = 0;
    if (!separator.empty())
        std::memcpy(&separator_word, separator.data(), std::min<std::size_t>(separator.size(), 8));
    const bool short_separator = separator.size() <= 8;
    auto put_separator = [&] {
        if (short_separator) {
            std::memcpy(dst, &separator_word, 8);
        } else {
            std::memcpy(dst, separator.data(), separator.size());
        }
        dst += separator.size();
    };

    while (end - src >= 8) {
        const std::uint64_t v = load64(src);
        std::memcpy(dst, &v, 8);
        const std::uint64_t lf = line_feeds(v);
        if (lf == 0) {
            src += 8;
            dst += 8;
            continue;
        }
        std::size_t before;
        if constexpr (std::endian::native == std::endian::little) {
            before = static_cast<std::size_t>(std::countr_zero(lf)) / 8;
        } else {
            before = static_cast<std::size_t>(std::countl_zero(lf)) / 8;
        }
        src += before + 1;
        dst += before;
        put_separator();
    }
    for (; src != end; ++src) {
        if (*src == '\n') {
            put_separator();
        } else {
            *dst++ = *src;
        }
    }
    out.resize(start + total);
}

std::string base_name(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    if (sep != std::string_view::npos) return std::string(path.substr(sep + 1));
    const bool drive_letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') ||
                                                   (path[0] >= 'a' && path[0] <= 'z'));
    if (drive_letter && path[1] == ':') return std::string(path.substr(2));
    return std::string(path);
}

}  // namespace file_format
