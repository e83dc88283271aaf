#include "core/editor/case_mapping.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace case_mapping {

namespace {

// ASCII letters are the only cased ASCII characters, and their full mappings are the simple ones.
void map_ascii(std::string_view text, char* out, Case to) {
    const char first = to == Case::upper ? 'a' : 'A';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = static_cast<unsigned char>(c - first) < 26 ? static_cast<char>(c ^ 0x20) : c;
    }
}

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* root_case_map() {
    // The root locale: no language's tailoring (Turkish dotless i, Lithuanian dots) applies, and
    // with it the final sigma is the only mapping that depends on the characters around.
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map([] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &status);
        return U_SUCCESS(status) ? opened : nullptr;  // without one, text stays as it is
    }());
    return map.get();
}

// Appends the ICU conversion of `text` (at most max_icu_piece bytes) to `out`.
void append_converted(std::string& out, std::string_view text, Case to) {
    const std::size_t at = out.size();
    // Most text keeps its length; a second call gets the exact size when it grows. Room the
    // caller reserved is kept to where it suffices: growing a string of gigabytes copies it all.
    std::size_t capacity = text.size() + text.size() / 8 + 16;
    if (out.capacity() - at >= text.size()) capacity = std::min(capacity, out.capacity() - at);
    const auto convert_fn = to == Case::upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    if (root_case_map() == nullptr) return out.append(text), void();
    for (;;) {
        out.resize(at + capacity);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            convert_fn(root_case_map(), out.data() + at, static_cast<int32_t>(capacity),
                       text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && static_cast<std::size_t>(length) > capacity) {
            capacity = static_cast<std::size_t>(length);
            continue;
        }
        // Within the piece limit only a lack of memory makes ICU fail; text must never come
        // back unchanged as if converted.
        if (U_FAILURE(status)) throw std::bad_alloc();
        out.resize(at + static_cast<std::size_t>(length));
        return;
    }
}

std::size_t converted_length(std::string_view text, Case to) {
    if (text.empty()) return 0;
    std::string scratch;
    append_converted(scratch, text, to);
    return scratch.size();
}

std::size_t first_non_ascii(std::string_view text, std::size_t from) {
    const char* p = text.data();
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(p[i]) & 0x80) return i;
    return text.size();
}

constexpr UChar32 capital_sigma = 0x03A3;

// How the final-sigma rule sees a character, as ICU's context reader does: ill-formed bytes end
// the context like the ends of the text.
enum class Seen { ignorable, cased, other };
Seen seen(UChar32 c) {
    if (c < 0) return Seen::other;
    if (u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE)) return Seen::ignorable;
    return u_hasBinaryProperty(c, UCHAR_CASED) ? Seen::cased : Seen::other;
}

struct Found {
    std::size_t at;  // where the character starts
    UChar32 c;
    bool cased;
};

// The first character of `text` that is not case-ignorable, if any.
std::optional<Found> first_deciding(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        const Seen k = seen(c);
        if (k != Seen::ignorable) return Found{start, c, k == Seen::cased};
    }
    return std::nullopt;
}

// The last character of `text` that is not case-ignorable.
std::optional<Found> last_deciding(std::string_view text) {
    // ICU reads backwards with 32-bit offsets; no document is longer, and a longer text is read
    // from its last 2 GB (the reading stops at the first deciding character anyway).
    std::size_t skipped = 0;
    if (text.size() > 0x7FFFFFFF) {
        skipped = text.size() - 0x7FFFFFFF;
        while (skipped < text.size() && (static_cast<unsigned char>(text[skipped]) & 0xC0) == 0x80)
            ++skipped;
        text.remove_prefix(skipped);
    }
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    for (int32_t i = static_cast<int32_t>(text.size()); i > 0;) {
        UChar32 c;
        U8_PREV(s, 0, i, c);
        const Seen k = seen(c);
        if (k != Seen::ignorable)
            return Found{skipped + static_cast<std::size_t>(i), c, k == Seen::cased};
    }
    return std::nullopt;
}

// Whether the first character of `a`, then `b`, that is not case-ignorable is cased.
bool followed_by_cased(std::string_view a, std::string_view b) {
    if (const auto f = first_deciding(a)) return f->cased;
    if (const auto f = first_deciding(b)) return f->cased;
    return false;
}

// The end of the first stretch of `text` of at most `size` bytes (one character at least) that
// ends where a character starts, as ICU reads characters.
std::size_t character_cut(std::string_view text, std::size_t size) {
    if (size >= text.size()) return text.size();
    for (std::size_t i = size; i > 0; --i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return i;
    // Continuation bytes all the way: stray ones, each a character of its own to ICU.
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    std::size_t i = 0, last = 0;
    while (i < text.size()) {
        UChar32 c;
        U8_NEXT(s, i, text.size(), c);
        if (i > size) return last > 0 ? last : i;
        last = i;
    }
    return text.size();
}

}  // namespace

Converter::Converter(Case t, std::size_t piece_limit)
    : to(t), limit(piece_limit ? piece_limit : 1) {}

void Converter::pass_over(std::string_view stretch) {
    if (const auto last = last_deciding(stretch)) after_cased = last->cased;
}

void Converter::append_icu(std::string_view stretch, std::string_view rest, std::string_view after,
                           std::string& out) {
    const std::size_t at = out.size();
    append_converted(out, stretch, to);
    if (to == Case::lower) {
        // ICU saw the stretch alone: a capital sigma whose context reaches one of its ends was
        // judged against a text end. Only the first and the last deciding characters can be such
        // a sigma; each is set again from the context of the whole text (σ and ς are both two
        // bytes, so nothing else moves).
        const auto set_sigma = [&](std::size_t sigma, std::size_t out_pos) {
            const auto before = last_deciding(stretch.substr(0, sigma));
            const bool preceded = before ? before->cased : after_cased;
            const std::string_view tail = stretch.substr(sigma + 2);
            const auto next = first_deciding(tail);
            const bool followed = next ? next->cased : followed_by_cased(rest, after);
            if (out_pos + 1 < out.size() && out[out_pos] == '\xCF')
                out[out_pos + 1] = preceded && !followed ? '\x82' : '\x83';
        };
        const auto first = first_deciding(stretch);
        if (first && first->c == capital_sigma)
            set_sigma(first->at, at + converted_length(stretch.substr(0, first->at), to));
        const auto last = last_deciding(stretch);
        if (last && last->c == capital_sigma && (!first || last->at != first->at))
            set_sigma(last->at,
                      out.size() - 2 - converted_length(stretch.substr(last->at + 2), to));
    }
    pass_over(stretch);
}

void Converter::convert(std::string_view piece, std::string_view after, std::string& out) {
    out.reserve(out.size() + piece.size() + piece.size() / 8 + 16);
    // Lines of ASCII alone take the simple mapping; each line with anything else goes to ICU,
    // in stretches of at most `limit` bytes.
    std::size_t i = 0;
    while (i < piece.size()) {
        const std::size_t other = first_non_ascii(piece, i);
        std::size_t line_begin = other;
        if (other < piece.size()) {
            const std::size_t lf = piece.rfind('\n', other);
            line_begin = lf == std::string_view::npos || lf < i ? i : lf + 1;
        }
        if (line_begin > i) {
            const std::size_t at = out.size();
            out.resize(at + (line_begin - i));
            map_ascii(piece.substr(i, line_begin - i), out.data() + at, to);
            pass_over(piece.substr(i, line_begin - i));
        }
        if (other == piece.size()) break;
        std::size_t line_end = piece.find('\n', other);
        line_end = line_end == std::string_view::npos ? piece.size() : line_end + 1;
        for (std::size_t at = line_begin; at < line_end;) {
            const std::size_t end = at + character_cut(piece.substr(at, line_end - at), limit);
            append_icu(piece.substr(at, end - at), piece.substr(end), after, out);
            at = end;
        }
        i = line_end;
    }
}

std::string convert(std::string_view text, Case to, std::size_t piece_limit) {
    std::string out;
    Converter(to, piece_limit).convert(text, {}, out);
    return out;
}

bool is_cut_byte(unsigned char c) {
    if (c >= 0x80) return false;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return false;  // cased
    // Case-ignorable ASCII: the apostrophe (single quote), full stop (mid-number-letter), colon
    // (mid-letter), circumflex and grave accent (modifier symbols).
    return c != '\'' && c != '.' && c != ':' && c != '^' && c != '`';
}

std::size_t piece_end(std::string_view text, std::size_t size) {
    if (size >= text.size()) return text.size();
    const std::string_view head = text.substr(0, size);
    if (const std::size_t lf = head.rfind('\n'); lf != std::string_view::npos && lf > 0)
        return lf + 1;
    for (std::size_t i = size; i > 0; --i)
        if (is_cut_byte(static_cast<unsigned char>(text[i - 1]))) return i;
    return character_cut(text, size);
}

}  // namespace case_mapping
