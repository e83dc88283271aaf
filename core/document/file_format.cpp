#include "core/document/file_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/utf8.h"

namespace file_format {

namespace {

using utf8::high_bits;
using utf8::load_word;

inline std::uint64_t carriage_returns(std::uint64_t v) {
    return utf8::lanes_equal(v, '\r');
}
inline std::uint64_t line_feeds(std::uint64_t v) {
    return utf8::lanes_equal(v, '\n');
}

// The memory position, within its word, of the first byte a non-zero lane mask marks.
inline std::size_t first_marked(std::uint64_t mask) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
    }
}

// ---------------------------------------------------------------------------------------------
// Validation

enum class Fault {
    stray_continuation,  // a continuation byte that no lead byte announces
    invalid_byte,        // 0xC0, 0xC1, 0xF5..0xFF
    incomplete,          // a lead byte followed, too soon, by a byte that is not a continuation
    truncated,           // a lead byte whose continuation bytes the end of the file cuts off
    overlong,
    surrogate,
    above_max,
};

struct SequenceFault {
    Fault fault;
    std::size_t read;  // bytes of the sequence before the fault (the lead byte counts)
};

std::string hex(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(b));
    return buf;
}

// "ведущим байтом 0xE2 и байтом продолжения 0x82" and the like, in the instrumental case, or in
// the genitive ("ведущего байта 0xE2 и байта продолжения 0x82") for the end of the file.
std::string sequence_bytes(const unsigned char* p, std::size_t read, bool genitive) {
    std::string out = genitive ? "ведущего байта " : "ведущим байтом ";
    out += hex(p[0]);
    if (read > 1) {
        out += read == 2 ? (genitive ? " и байта продолжения" : " и байтом продолжения")
                         : (genitive ? " и байтов продолжения" : " и байтами продолжения");
        for (std::size_t k = 1; k < read; ++k) out += " " + hex(p[k]);
    }
    return out;
}

// Kept out of line so the scanning loop carries no string-building code.
// `offset` is counted in `p`; the message and the error name it counted from `base`.
[[gnu::noinline, gnu::cold]] Utf8Error make_error(const unsigned char* p, std::size_t offset,
                                                  std::size_t base, SequenceFault fault) {
    const unsigned char* at = p + offset;
    const std::string where = " в позиции " + std::to_string(base + offset);
    std::string text;
    switch (fault.fault) {
        case Fault::stray_continuation:
            text = "байт продолжения UTF-8 " + hex(*at) + " без ведущего байта" + where;
            break;
        case Fault::invalid_byte:
            text = "недопустимый байт UTF-8 " + hex(*at) + where;
            break;
        case Fault::incomplete:
            text = "неполная последовательность UTF-8" + where + ": за " +
                   sequence_bytes(at, fault.read, false) + " следует " + hex(at[fault.read]);
            break;
        case Fault::truncated:
            text = "последовательность UTF-8" + where + " обрывается в конце файла после " +
                   sequence_bytes(at, fault.read, true);
            break;
        case Fault::overlong:
            text = "избыточно длинная последовательность UTF-8" + where;
            break;
        case Fault::surrogate:
            text = "недопустимый в UTF-8 суррогатный код" + where;
            break;
        case Fault::above_max:
            text = "последовательность UTF-8 со значением больше U+10FFFF" + where;
            break;
    }
    return Utf8Error{base + offset, std::move(text), fault.fault == Fault::truncated};
}

// The length of the well-formed sequence that starts at p[i] (a byte >= 0x80), or 0 with `fault`
// set. Its second byte decides overlong, surrogate and too-large forms, so those are reported even
// when the sequence is also cut short after it.
inline std::size_t check_sequence(const unsigned char* p, std::size_t i, std::size_t n,
                                  SequenceFault& fault) {
    const unsigned char b0 = p[i];
    if (!utf8::is_valid_lead(b0)) {
        fault = {utf8::is_continuation(b0) ? Fault::stray_continuation : Fault::invalid_byte, 1};
        return 0;
    }
    const std::size_t length = utf8::announced_length(b0);
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= n) {
            fault = {Fault::truncated, k};
            return 0;
        }
        const unsigned char b = p[i + k];
        if (!utf8::is_continuation(b)) {
            fault = {Fault::incomplete, k};
            return 0;
        }
        const utf8::ByteRange second = utf8::second_byte_range(b0);
        if (k == 1 && (b < second.low || b > second.high)) {
            fault = {b0 == 0xED   ? Fault::surrogate
                     : b0 == 0xF4 ? Fault::above_max
                                  : Fault::overlong,
                     1};
            return 0;
        }
    }
    return length;
}

// Skips ASCII from p[i]: 32 bytes per test (one branch per 32 bytes), then word by word up to the
// first byte >= 0x80 or the last bytes that do not fill a word.
inline std::size_t skip_ascii(const unsigned char* p, std::size_t i, std::size_t n) {
    while (n - i >= 32) {
        const std::uint64_t any =
            load_word(p + i) | load_word(p + i + 8) | load_word(p + i + 16) | load_word(p + i + 24);
        if (any & high_bits) break;
        i += 32;
    }
    while (n - i >= 8) {
        const std::uint64_t high = load_word(p + i) & high_bits;
        if (high) {
            if constexpr (std::endian::native == std::endian::little) i += first_marked(high);
            break;
        }
        i += 8;
    }
    return i;
}

// Checks 8 bytes that may hold only ASCII and two-byte sequences (Cyrillic, Greek, Hebrew,
// Arabic with their spaces and punctuation) without a branch on which byte is which: short words
// made a per-character branch mispredict at every space, about 1.8 ns a byte against 0.35 here.
// `carry` is 0x80 when the byte before `v` was a lead byte; on success it becomes the same for
// the last byte of `v`. Little-endian lane order: memory byte k is bits 8k..8k+7.
inline bool two_byte_block_ok(std::uint64_t v, std::uint64_t& carry) {
    const std::uint64_t shifted = v << 1;  // bit 6 of each byte under its bit 7
    const std::uint64_t top_two = v & shifted & high_bits;
    if (top_two & (v << 2)) return false;  // a byte E0..FF: three- or four-byte sequences
    const std::uint64_t continuation = utf8::continuation_lanes(v);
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

// Skips 8-byte blocks of ASCII and two-byte sequences from p[i] (little-endian machines only).
// Sets `ascii_again` when a block of plain ASCII ends the run, so the caller goes back to the
// faster ASCII skip; otherwise returns at a character boundary where a block failed.
inline std::size_t skip_two_byte_text(const unsigned char* p, std::size_t i, std::size_t n,
                                      bool& ascii_again) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t carry = 0;
        while (n - i >= 8) {
            const std::uint64_t v = load_word(p + i);
            if (!two_byte_block_ok(v, carry)) break;
            i += 8;
            if ((v & high_bits) == 0) {
                ascii_again = true;
                return i;
            }
        }
        // A lead byte at the end of the last good block is checked again together with its
        // continuation, so that the caller starts on a character boundary.
        if (carry) --i;
    }
    return i;
}

// Character by character for at least one word from p[i] (a character boundary): faults, three-
// and four-byte sequences and the last bytes of the buffer. Returns where the faster skips may
// take over again, or sets `error` at the first fault.
inline std::size_t check_characters(const unsigned char* p, std::size_t i, std::size_t n,
                                    std::size_t base, std::optional<Utf8Error>& error) {
    const std::size_t resume = i + 8;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            if (i >= resume) break;
            continue;
        }
        SequenceFault fault;
        const std::size_t length = check_sequence(p, i, n, fault);
        if (length == 0) {
            error = make_error(p, i, base, fault);
            return n;
        }
        i += length;
        // Three- and four-byte text stays here: the block check would fail on its next word.
        if (length == 2 && i >= resume) break;
    }
    return i;
}

// ---------------------------------------------------------------------------------------------
// Line breaks

// Moves the text from r down to w a word at a time, up to the word that holds the next CR; returns
// that word's CR mask, or 0 when fewer than 8 bytes are left.
inline std::uint64_t move_to_carriage_return(char* data, std::size_t size, std::size_t& r,
                                             std::size_t& w) {
    // Nothing moves before the first CR, so an LF-only file costs one read of the buffer.
    while (size - r >= 32) {
        const std::uint64_t a = load_word(data + r), b = load_word(data + r + 8),
                            c = load_word(data + r + 16), d = load_word(data + r + 24);
        if (carriage_returns(a) | carriage_returns(b) | carriage_returns(c) | carriage_returns(d))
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
    while (size - r >= 8) {
        const std::uint64_t v = load_word(data + r);
        if (const std::uint64_t cr = carriage_returns(v)) return cr;
        if (w != r) std::memcpy(data + w, &v, 8);
        r += 8;
        w += 8;
    }
    return 0;
}

// Moves the bytes before the first CR that `cr` marks in the word at r, and writes that CR (with
// the LF after it, if any) as one LF.
inline void replace_carriage_return(char* data, std::size_t size, std::uint64_t cr, std::size_t& r,
                                    std::size_t& w) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::size_t before = first_marked(cr);
        // A whole-word store would overwrite [r, w + 8), still to be read, until the text
        // has shrunk by at least 8 bytes; from then on it replaces a byte loop per line.
        if (r - w >= 8) {
            std::memcpy(data + w, data + r, 8);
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

// ---------------------------------------------------------------------------------------------
// Writing

// Copies `text` to `dst` with each LF written as `separator`. `dst` has room for the result and
// 8 bytes more, so that every word and every short separator is stored whole, even when only
// part of it is kept; appending line by line instead cost 160 ms for 100 MB of 40-character lines.
void copy_with_separator(char* dst, std::string_view text, std::string_view separator) {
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
        const std::uint64_t v = load_word(src);
        std::memcpy(dst, &v, 8);
        const std::uint64_t lf = line_feeds(v);
        if (lf == 0) {
            src += 8;
            dst += 8;
            continue;
        }
        const std::size_t before = first_marked(lf);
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
}

}  // namespace

namespace {

// The first fault of `bytes`, its offset and message counted from `base`.
std::optional<Utf8Error> first_fault(std::string_view bytes, std::size_t base) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    std::optional<Utf8Error> error;
    while (i < n) {
        i = skip_ascii(p, i, n);
        bool ascii_again = false;
        i = skip_two_byte_text(p, i, n, ascii_again);
        if (ascii_again) continue;
        // Everything before `i` is known to be well-formed, so the first fault found here is the
        // first in the buffer.
        i = check_characters(p, i, n, base, error);
    }
    return error;
}

}  // namespace

std::optional<Utf8Error> find_utf8_error(std::string_view bytes) {
    return first_fault(bytes, 0);
}

std::optional<Utf8Error> find_utf8_error_in_piece(std::string_view bytes, std::size_t base,
                                                  bool last, std::size_t& judged) {
    auto error = first_fault(bytes, base);
    judged = error ? error->offset - base : bytes.size();
    // Only the end of the whole text cuts a sequence off; a piece's end does not. Its fault is
    // judged once the next piece has brought the rest, so the message is the one the whole text
    // gives, wherever a piece ends ("D1 ED" at a piece's end is a D1 followed by a lead byte).
    if (error && error->cut_off && !last) return std::nullopt;
    return error;
}

std::size_t normalise_line_breaks(char* data, std::size_t size) {
    std::size_t r = 0;
    std::size_t w = 0;
    while (const std::uint64_t cr = move_to_carriage_return(data, size, r, w))
        replace_carriage_return(data, size, cr, r, w);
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
    const auto breaks = static_cast<std::size_t>(utf8::count_byte(text, '\n'));
    const std::size_t start = out.size();
    const std::size_t total = text.size() - breaks + breaks * separator.size();
    out.resize(start + total + 8);
    copy_with_separator(out.data() + start, text, separator);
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
