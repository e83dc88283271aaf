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
constexpr std::uint64_t kCarriageReturns = 0x0D * kOnes;

// memcpy keeps unaligned loads defined behaviour; at -O1 and above it compiles to one mov.
inline std::uint64_t load64(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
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

}  // namespace

std::optional<Utf8Error> find_utf8_error(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Four words per test: one branch per 32 bytes roughly doubles the ASCII throughput
        // against testing each word on its own.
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

        // Character by character through a run of non-ASCII text (and the last bytes of the
        // buffer), back to the word loop once a whole word of ASCII lies ahead.
        while (i < n) {
            const unsigned b0 = p[i];
            if (b0 < 0xE0 && n - i >= 9) {
                // ASCII and two-byte characters (Cyrillic, Greek, Hebrew, Arabic with their
                // spaces and punctuation) without a branch on which of the two it is: words of a
                // few letters made that branch mispredict at every space, 1.8 ns a byte.
                const unsigned b1 = p[i + 1];
                const unsigned two = b0 >= 0xC0;
                const unsigned bad =
                    unsigned(b0 - 0x80 < 0x42) | (two & unsigned((b1 & 0xC0) != 0x80));
                if (!bad) {
                    const unsigned ascii_ahead =
                        unsigned(b0 < 0x80) & unsigned((load64(p + i + 1) & kHighBits) == 0);
                    if (ascii_ahead) {
                        ++i;
                        break;
                    }
                    i += 1 + two;
                    continue;
                }
            }
            if (b0 < 0x80) {
                ++i;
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
        while (size - r >= 8) {
            const std::uint64_t v = load64(data + r);
            const std::uint64_t x = v ^ kCarriageReturns;
            // Nonzero exactly when some byte of v is CR (the classic has-zero-byte test on v ^ CR).
            if ((x - kOnes) & ~x & kHighBits) break;
            // Until the first CR the text stays where it is; skipping the store keeps LF-only
            // files to a pure read.
            if (w != r) std::memcpy(data + w, &v, sizeof v);
            r += 8;
            w += 8;
        }
        // The word ahead holds a CR (or fewer than 8 bytes are left): copy up to and including it.
        const std::size_t stop = std::min(size, r + 8);
        while (r < stop) {
            const char c = data[r++];
            if (c == '\r') {
                data[w++] = '\n';
                if (r < size && data[r] == '\n') ++r;
                break;
            }
            data[w++] = c;
        }
    }
    return w;
}

std::string_view platform_line_separator() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

void append_with_separator(std::string& out, std::string_view text, std::string_view separator) {
    if (separator == "\n") {
        out.append(text);
        return;
    }
    // One counting pass (vectorised by the compiler) buys a single allocation for the whole save.
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    out.reserve(out.size() + text.size() - breaks + breaks * separator.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            out.append(text.substr(start));
            return;
        }
        out.append(text.substr(start, lf - start));
        out.append(separator);
        start = lf + 1;
    }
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
