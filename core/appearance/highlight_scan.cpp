#include "core/appearance/highlight_scan.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/simd.h"
#include "core/utf8.h"

namespace highlight_scan {

namespace {

constexpr std::array<std::string_view, 20> keyword_list = {
    "def", "class", "import", "from",  "return", "if",    "elif", "else", "while", "for",
    "in",  "try",   "except", "print", "True",   "False", "None", "pass", "with",  "as"};

enum : unsigned char { byte_other = 0, byte_word = 1, byte_high = 2 };

constexpr std::array<unsigned char, 256> make_byte_classes() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80)
            t[b] = byte_high;
        else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                 b == '_')
            t[b] = byte_word;
    }
    return t;
}

constexpr std::array<unsigned char, 256> byte_class = make_byte_classes();

// consteval, not constexpr: at -O2 g++ 12 left the constexpr version as a run-time loop per
// compare, which cost more than the whole rest of the scan.
consteval std::uint64_t pack(std::string_view w) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < w.size(); ++i)
        v |= std::uint64_t{static_cast<unsigned char>(w[i])} << (8 * i);
    return v;
}

// The run [p, p + len) packed little-endian into an integer, so that a keyword compare is one
// integer compare; an unaligned 8-byte load when the line has room for it.
inline std::uint64_t load_run(const unsigned char* p, std::size_t len, std::size_t room) {
    std::uint64_t v = 0;
    if (std::endian::native == std::endian::little && room >= 8) {
        std::memcpy(&v, p, 8);
        return v & ((std::uint64_t{1} << (8 * len)) - 1);
    }
    for (std::size_t i = 0; i < len; ++i) v |= std::uint64_t{p[i]} << (8 * i);
    return v;
}

// Only called on a whole run of ASCII word bytes of length 2..6; its neighbours are checked
// by the caller.
inline bool is_keyword(std::uint64_t v, std::size_t len) {
    switch (len) {
        case 2:
            return v == pack("if") || v == pack("in") || v == pack("as");
        case 3:
            return v == pack("def") || v == pack("for") || v == pack("try");
        case 4:
            return v == pack("from") || v == pack("elif") || v == pack("else") ||
                   v == pack("True") || v == pack("None") || v == pack("pass") || v == pack("with");
        case 5:
            return v == pack("class") || v == pack("while") || v == pack("print") ||
                   v == pack("False");
        case 6:
            return v == pack("import") || v == pack("return") || v == pack("except");
        default:
            return false;
    }
}

// Whether the character after a keyword candidate that ends at s[at] (a byte >= 0x80) is a word
// character. A continuation byte there is stray: it belongs to the candidate's last letter, and
// the character after is the next one that starts.
bool word_char_starts_at(const unsigned char* s, std::size_t at, std::size_t n) {
    const std::string_view line(reinterpret_cast<const char*>(s), n);
    const std::size_t start = utf8::next_start(line, at);
    return start < n && is_word_char(utf8::decode(line, start).code_point);
}

// Whether the character before a keyword candidate that starts at s[at] (s[at - 1] >= 0x80) is a
// word character: the one that holds s[at - 1], as a forward decode from the line start reads it.
bool word_char_ends_at(const unsigned char* s, std::size_t at) {
    const std::string_view before(reinterpret_cast<const char*>(s), at);
    const std::size_t start = utf8::character_start(before, at - 1);
    return start != std::string_view::npos && is_word_char(utf8::decode(before, start).code_point);
}

// Bit k set when s[at + k] is an ASCII word byte, for the bytes of [at, min(at + 16, n)).
inline std::uint32_t word_mask16(const unsigned char* s, std::size_t at, std::size_t n) {
#if SKERRIN_SSE2
    // Never read outside [0, n): near the end, load the last 16 bytes of the line and shift;
    // a line shorter than 16 bytes goes through a zeroed copy.
    alignas(16) unsigned char tmp[16] = {};
    const unsigned char* p = s + at;
    unsigned shift = 0;
    if (at + 16 > n) {
        if (n >= 16) {
            shift = static_cast<unsigned>(at + 16 - n);
            p = s + n - 16;
        } else {
            std::memcpy(tmp, s + at, n - at);
            p = tmp;
        }
    }
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Unsigned range checks from signed compares: move the range's low end to -128.
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(c, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(0x80 - 'a')), _mm_set1_epi8(-128 + 26));
    const __m128i under = _mm_cmpeq_epi8(c, _mm_set1_epi8('_'));
    const auto bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digit, letter), under)));
    return bits >> shift;
#else
    std::uint32_t bits = 0;
    const std::size_t m = std::min<std::size_t>(16, n - at);
    for (std::size_t k = 0; k < m; ++k)
        bits |= std::uint32_t{byte_class[s[at + k]] == byte_word} << k;
    return bits;
#endif
}

// Calls found(begin, end) for each whole-word keyword starting before `limit`. Every keyword is
// ASCII word bytes only, so a candidate must be a whole maximal run of them; UTF-8 is decoded
// only when such a run touches a byte >= 0x80.
//
// A byte loop that branches at every word boundary ran at ~270 MB/s, almost all of it
// mispredicted branches, and a branch-free byte loop building a bitmask only reached ~310 MB/s;
// classifying 16 bytes per SSE2 step and visiting run starts with countr_zero is much faster.
template <class Found>
inline void for_each_keyword(const unsigned char* s, std::size_t limit, std::size_t n,
                             Found&& found) {
    std::uint64_t carry = 0;  // 1 when the byte before this block is an ASCII word byte
    for (std::size_t base = 0; base < limit; base += 64) {
        const std::size_t m = std::min<std::size_t>(64, limit - base);
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < m; k += 16)
            word |= std::uint64_t{word_mask16(s, base + k, n)} << k;
        if (m < 64) word &= (std::uint64_t{1} << m) - 1;
        std::uint64_t starts = word & ~((word << 1) | carry);
        carry = word >> 63;
        while (starts) {
            const int k = std::countr_zero(starts);
            starts &= starts - 1;
            const std::size_t b = base + static_cast<std::size_t>(k);
            // Bits past m are zero, so the run always ends inside the shifted mask, except
            // when it fills the block to bit 63 and may go on into the next one.
            const std::uint64_t rest = ~(word >> k);
            std::size_t e = rest ? b + static_cast<std::size_t>(std::countr_zero(rest)) : base + 64;
            if (e == base + 64)
                while (e < limit && byte_class[s[e]] == byte_word) ++e;
            const std::size_t len = e - b;
            if (len - 2 > 4 || !is_keyword(load_run(s + b, len, n - b), len)) continue;
            if (b > 0 && s[b - 1] >= 0x80 && word_char_ends_at(s, b)) continue;
            if (e < n && s[e] >= 0x80 && word_char_starts_at(s, e, n)) continue;
            found(b, e);
        }
    }
}

}  // namespace

const std::array<std::string_view, 20>& keywords() {
    return keyword_list;
}

bool is_word_char(char32_t c) {
    if (c < 0x80) return byte_class[c] == byte_word;
    if (c > 0x10FFFF) return false;
    const auto cp = static_cast<UChar32>(c);
    return u_isalpha(cp) || u_isdigit(cp);
}

void scan_line(std::string_view line, std::vector<Span>& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t n = line.size();
    for_each_keyword(s, n, n, [&](std::size_t b, std::size_t e) {
        out.push_back({b, e, Kind::keyword});
    });
    if (n == 0) return;
    if (const void* hash = std::memchr(s, '#', n))
        out.push_back({static_cast<std::size_t>(static_cast<const unsigned char*>(hash) - s), n,
                       Kind::comment});
}

std::vector<Span> reference_scan(std::string_view text) {
    const std::size_t n = text.size();

    // One forward decode of the whole document: the character before and the character after
    // each byte offset. U+FFFD stands for "nothing there" (the document's ends), which is
    // non-word like the LF that bounds each line and like bytes that are not well-formed.
    std::vector<char32_t> after(n + 1, utf8::replacement), before(n + 1, utf8::replacement);
    for (std::size_t i = 0, start = utf8::next_start(text, 0); start < n;) {
        const auto [c, length] = utf8::decode(text, start);
        for (; i <= start; ++i) after[i] = c;
        for (; i <= start + length; ++i) before[i] = c;
        i = start + 1;
        start += length;
    }
    std::vector<Span> out;
    for (std::string_view word : keyword_list) {
        for (std::size_t at = text.find(word); at != std::string_view::npos;
             at = text.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            if (is_word_char(before[at]) || is_word_char(after[end])) continue;
            out.push_back({at, end, Kind::keyword});
        }
    }
    for (std::size_t at = text.find('#'); at != std::string_view::npos;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = n;
        out.push_back({at, end, Kind::comment});
        at = text.find('#', end);
    }
    std::sort(out.begin(), out.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    return out;
}

void style_line(std::string_view line, unsigned char* styles) {
    const std::size_t n = line.size();
    if (n == 0) return;
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    const void* hash = std::memchr(s, '#', n);
    const std::size_t code_end =
        hash ? static_cast<std::size_t>(static_cast<const unsigned char*>(hash) - s) : n;
    std::memset(styles, style_default, code_end);
    std::memset(styles + code_end, style_comment, n - code_end);
    // Keywords inside the comment would be painted over anyway, so the scan stops at the '#'.
    for_each_keyword(s, code_end, n, [&](std::size_t b, std::size_t e) {
        std::memset(styles + b, style_keyword, e - b);
    });
}

void keywords_in_stretch(std::string_view text, bool starts_code, bool ends_code,
                         std::vector<Span>& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for_each_keyword(s, n, n, [&](std::size_t b, std::size_t e) {
        if ((b == 0 && !starts_code) || (e == n && !ends_code)) return;
        out.push_back({b, e, Kind::keyword});
    });
}

}  // namespace highlight_scan
