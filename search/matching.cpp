#include "search/matching.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace matching {

namespace {

// What an undecodable byte reads as in the text, and in a search text: never equal to each other
// or to any character, so bytes that are not UTF-8 match nothing.
constexpr std::int32_t invalid_in_text = -1;
constexpr std::int32_t invalid_in_search = -2;

// The character at p[0, avail); `len` gets its length in bytes (1 for an undecodable byte).
// Strict: no overlongs, surrogates or values past U+10FFFF.
inline std::int32_t decode(const unsigned char* p, std::size_t avail, std::size_t& len) {
    len = 1;
    if (avail == 0) return invalid_in_text;
    const unsigned b0 = p[0];
    if (b0 < 0x80) return static_cast<std::int32_t>(b0);
    if (b0 < 0xC2 || b0 > 0xF4) return invalid_in_text;
    std::size_t need;
    std::int32_t cp;
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 < 0xE0) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 < 0xF0) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    }
    if (avail <= need) return invalid_in_text;
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned b = p[i];
        if (b < lo || b > hi) return invalid_in_text;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | static_cast<std::int32_t>(b & 0x3F);
    }
    len = need + 1;
    return cp;
}

inline std::int32_t simple_lower(std::int32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    return u_tolower(cp);
}

void append_utf8(std::int32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Every character whose one-to-one lower-case form differs from it, sorted by that form: the
// characters that lower to a given one are found here and nowhere else. Built once, from the
// whole code space, since the mapping has no inverse to ask.
const std::vector<std::pair<std::int32_t, std::int32_t>>& lowered_from() {
    static const auto table = [] {
        std::vector<std::pair<std::int32_t, std::int32_t>> t;
        for (std::int32_t cp = 0; cp <= 0x10FFFF; ++cp) {
            if (cp == 0xD800) cp = 0xE000;
            const std::int32_t lower = u_tolower(cp);
            if (lower != cp) t.emplace_back(lower, cp);
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// The characters that lower to `lower` (itself included when it is its own lower case).
std::vector<std::int32_t> characters_lowering_to(std::int32_t lower) {
    std::vector<std::int32_t> out;
    if (simple_lower(lower) == lower) out.push_back(lower);
    const auto& table = lowered_from();
    auto it = std::lower_bound(table.begin(), table.end(), std::pair{lower, std::int32_t(-1)});
    for (; it != table.end() && it->first == lower; ++it) out.push_back(it->second);
    return out;
}

// Whether the characters from `pos` on, read by `decode_at(pos, len)`, match `lowered`; if so,
// the byte just after them.
template <typename DecodeAt>
inline std::optional<std::size_t> match_from(const std::vector<std::int32_t>& lowered,
                                             std::size_t pos, DecodeAt decode_at) {
    for (const std::int32_t want : lowered) {
        std::size_t len;
        const std::int32_t cp = decode_at(pos, len);
        if (cp < 0 || simple_lower(cp) != want) return std::nullopt;
        pos += len;
    }
    return pos;
}

// The full default lower case of UTF-8 `bytes` as UTF-16; nothing for bytes that are not UTF-8.
std::optional<std::u16string> full_lower(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(wide.data(), length, nullptr, bytes.data(), static_cast<int32_t>(bytes.size()),
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::u16string lower(wide.size() + 8, u'\0');
    for (;;) {
        status = U_ZERO_ERROR;
        const int32_t got =
            u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(),
                         static_cast<int32_t>(wide.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            lower.assign(static_cast<std::size_t>(got), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        lower.resize(static_cast<std::size_t>(got));
        return lower;
    }
}

// Positions in s[at, end) of bytes that may begin a match, in order, until `candidate` says
// stop (returns true).
template <typename Candidate>
inline bool scan_piece(const unsigned char* s, std::size_t at, std::size_t end,
                       const std::array<bool, 256>& starts,
                       const std::vector<unsigned char>& start_bytes, Candidate candidate) {
    if (start_bytes.size() == 1) {
        const unsigned char want = start_bytes[0];
        while (at < end) {
            const void* hit = std::memchr(s + at, want, end - at);
            if (!hit) return false;
            at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s);
            if (candidate(at)) return true;
            ++at;
        }
        return false;
    }
#if defined(__SSE2__)
    // Up to four start bytes (a letter in two cases, and the odd sign that lowers to it), tested
    // sixteen at a time: 100 MB of text is scanned in about a fifth of the byte loop's time.
    if (start_bytes.size() <= 4) {
        __m128i want[4];
        const std::size_t kinds = start_bytes.size();
        for (std::size_t k = 0; k < kinds; ++k)
            want[k] = _mm_set1_epi8(static_cast<char>(start_bytes[k]));
        while (at + 16 <= end) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            __m128i hits = _mm_cmpeq_epi8(block, want[0]);
            for (std::size_t k = 1; k < kinds; ++k)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, want[k]));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            while (mask) {
                if (candidate(at + static_cast<std::size_t>(std::countr_zero(mask)))) return true;
                mask &= mask - 1;
            }
            at += 16;
        }
    }
#endif
    for (; at < end; ++at)
        if (starts[s[at]] && candidate(at)) return true;
    return false;
}

}  // namespace

Text Text::slice(std::size_t begin, std::size_t end) const {
    end = std::min(end, size());
    begin = std::min(begin, end);
    Text out;
    if (begin < first.size()) out.first = first.substr(begin, std::min(end, first.size()) - begin);
    if (end > first.size()) {
        const std::size_t from = std::max(begin, first.size()) - first.size();
        const std::string_view tail = second.substr(from, end - first.size() - from);
        (out.first.empty() ? out.first : out.second) = tail;
    }
    return out;
}

void Text::append_to(std::string& out) const {
    out.append(first);
    out.append(second);
}

Needle::Needle(std::string_view search) {
    const auto* p = reinterpret_cast<const unsigned char*>(search.data());
    std::size_t at = 0;
    while (at < search.size()) {
        std::size_t len;
        const std::int32_t cp = decode(p + at, search.size() - at, len);
        lowered.push_back(cp < 0 ? invalid_in_search : simple_lower(cp));
        at += len;
    }
    if (lowered.empty() || lowered[0] < 0) return;
    for (const std::int32_t cp : characters_lowering_to(lowered[0])) {
        std::string bytes;
        append_utf8(cp, bytes);
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (!starts[lead]) start_bytes.push_back(lead);
        starts[lead] = true;
    }
}

std::optional<std::size_t> Needle::match_at(const Text& text, std::size_t pos) const {
    // Most candidates fail within a piece; only one that runs across the gap takes the slow read.
    const std::size_t reach = 4 * lowered.size();
    const std::size_t split = text.first.size();
    const std::string_view piece = pos < split ? text.first : text.second;
    const std::size_t offset = pos < split ? 0 : split;
    const std::size_t piece_end = offset + piece.size();
    if (pos + reach <= piece_end || piece_end == text.size()) {
        const auto* base = reinterpret_cast<const unsigned char*>(piece.data());
        return match_from(lowered, pos, [&](std::size_t at, std::size_t& len) {
            return decode(base + (at - offset), at < piece_end ? piece_end - at : 0, len);
        });
    }
    return match_from(lowered, pos, [&](std::size_t at, std::size_t& len) {
        unsigned char bytes[4];
        std::size_t avail = 0;
        for (; avail < 4 && at + avail < text.size(); ++avail) {
            const std::size_t i = at + avail;
            bytes[avail] =
                static_cast<unsigned char>(i < split ? text.first[i] : text.second[i - split]);
        }
        return decode(bytes, avail, len);
    });
}

std::optional<Match> find(const Text& text, const Needle& needle, std::size_t from,
                          std::size_t limit) {
    if (needle.start_bytes.empty()) return std::nullopt;
    limit = std::min(limit, text.size());
    std::optional<Match> found;
    auto candidate = [&](std::size_t offset) {
        return [&, offset](std::size_t at) {
            if (const auto end = needle.match_at(text, offset + at)) {
                found = Match{offset + at, *end};
                return true;
            }
            return false;
        };
    };
    const std::size_t split = text.first.size();
    if (from < std::min(limit, split) &&
        scan_piece(reinterpret_cast<const unsigned char*>(text.first.data()), from,
                   std::min(limit, split), needle.starts, needle.start_bytes, candidate(0)))
        return found;
    if (limit > split && scan_piece(reinterpret_cast<const unsigned char*>(text.second.data()),
                                    std::max(from, split) - split, limit - split, needle.starts,
                                    needle.start_bytes, candidate(split)))
        return found;
    return std::nullopt;
}

std::optional<Match> find_with_wrap(const Text& text, const Needle& needle, std::size_t from) {
    if (auto m = find(text, needle, from)) return m;
    // Every match that begins at `from` or later was ruled out above.
    return find(text, needle, 0, from);
}

Replaced replace_all(const Text& text, const Needle& needle, std::string_view replacement,
                     std::size_t max_size) {
    Replaced out;
    out.text.reserve(std::min(text.size(), max_size));
    std::size_t pos = 0;
    while (const auto m = find(text, needle, pos)) {
        if (out.text.size() + (m->begin - pos) + replacement.size() > max_size) {
            out.too_long = true;
            return out;
        }
        text.slice(pos, m->begin).append_to(out.text);
        out.text.append(replacement);
        pos = m->end;
        ++out.count;
    }
    if (out.text.size() + (text.size() - pos) > max_size) {
        out.too_long = true;
        return out;
    }
    text.slice(pos, text.size()).append_to(out.text);
    return out;
}

bool equal_lowered(const Text& selected, std::string_view search) {
    const auto lowered_search = full_lower(search);
    if (!lowered_search) return false;
    // Lowering never shortens a text in characters and a character takes at most four bytes:
    // a selection longer than this cannot be equal, and is not read.
    if (selected.size() > 4 * lowered_search->size()) return false;
    std::string bytes;
    selected.append_to(bytes);
    const auto lowered_selection = full_lower(bytes);
    return lowered_selection && *lowered_selection == *lowered_search;
}

}  // namespace matching
