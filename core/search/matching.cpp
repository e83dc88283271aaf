#include "core/search/matching.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/simd.h"
#include "core/utf8.h"

namespace matching {

namespace {

// The character that starts at byte i of a text in two pieces, read as the whole text reads it.
// Only a character at the end of the first piece can run on into the second; every other one is
// read in its piece.
inline utf8::Character decode_at(const Text& text, std::size_t i) {
    const std::size_t split = text.first.size();
    // Most characters of source text are ASCII with no stray byte after them: read at once.
    const std::string_view piece = i < split ? text.first : text.second;
    const std::size_t in_piece = i < split ? i : i - split;
    const auto first_byte = static_cast<unsigned char>(piece[in_piece]);
    if (first_byte < 0x80 && in_piece + 1 < piece.size() &&
        !utf8::is_continuation(static_cast<unsigned char>(piece[in_piece + 1])))
        return {first_byte, 1};
    // And two-byte letters (Cyrillic, Greek), whole, with no stray byte after them.
    if (first_byte >= 0xC2 && first_byte < 0xE0 && in_piece + 2 < piece.size()) {
        const auto b1 = static_cast<unsigned char>(piece[in_piece + 1]);
        const auto b2 = static_cast<unsigned char>(piece[in_piece + 2]);
        if (utf8::is_continuation(b1) && !utf8::is_continuation(b2))
            return {char32_t((first_byte & 0x1F) << 6 | (b1 & 0x3F)), 2};
    }
    if (i >= split) return utf8::decode(text.second, i - split);
    const utf8::Character ch = utf8::decode(text.first, i);
    if (i + ch.length < split || text.second.empty()) return ch;
    return utf8::decode_across(
        [&](std::size_t k) {
            return static_cast<unsigned char>(k < split ? text.first[k] : text.second[k - split]);
        },
        text.size(), i);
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

// Whether the characters of `text` from `pos` on match `lowered`; if so, the byte just after them.
inline std::optional<std::size_t> match_from(const std::vector<std::int32_t>& lowered,
                                             const Text& text, std::size_t pos) {
    const std::size_t n = text.size();
    for (const std::int32_t want : lowered) {
        if (pos >= n) return std::nullopt;
        const utf8::Character ch = decode_at(text, pos);
        if (simple_lower(static_cast<std::int32_t>(ch.code_point)) != want) return std::nullopt;
        pos += ch.length;
    }
    return pos;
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
#if SKERRIN_SSE2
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
    for (std::size_t at = utf8::next_start(search, 0); at < search.size();) {
        const utf8::Character ch = utf8::decode(search, at);
        lowered.push_back(simple_lower(static_cast<std::int32_t>(ch.code_point)));
        at += ch.length;
    }
    if (lowered.empty()) return;
    auto add_start = [&](unsigned char lead) {
        if (!starts[lead]) start_bytes.push_back(lead);
        starts[lead] = true;
    };
    for (const std::int32_t cp : characters_lowering_to(lowered[0])) {
        std::string bytes;
        append_utf8(cp, bytes);
        add_start(static_cast<unsigned char>(bytes[0]));
    }
    // Bytes that are not well-formed read as U+FFFD, and any byte past ASCII that is not a
    // continuation byte may begin such a character.
    if (lowered[0] == static_cast<std::int32_t>(utf8::replacement))
        for (unsigned b = 0xC0; b <= 0xFF; ++b) add_start(static_cast<unsigned char>(b));
}

std::optional<std::size_t> Needle::match_at(const Text& text, std::size_t pos) const {
    return match_from(lowered, text, pos);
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

std::optional<Edit> next_edit(const Text& text, const Needle& needle, std::string_view replacement,
                              std::size_t from, std::size_t join_gap, std::size_t max_edit) {
    auto m = find(text, needle, from);
    if (!m) return std::nullopt;
    Edit edit;
    edit.begin = m->begin;
    edit.text.assign(replacement);
    edit.end = m->end;
    edit.count = 1;
    const auto limit = [&] { return join_gap >= npos - edit.end ? npos : edit.end + join_gap; };
    while ((m = find(text, needle, edit.end, limit()))) {
        const std::size_t grown = edit.text.size() + (m->begin - edit.end) + replacement.size();
        if (grown > max_edit) break;
        text.slice(edit.end, m->begin).append_to(edit.text);
        edit.text.append(replacement);
        edit.end = m->end;
        ++edit.count;
    }
    return edit;
}

std::size_t replaced_size(const Text& text, const Needle& needle, std::string_view replacement) {
    std::size_t size = text.size();
    std::size_t pos = 0;
    while (const auto m = find(text, needle, pos)) {
        size = size - (m->end - m->begin) + replacement.size();
        pos = m->end;
    }
    return size;
}

bool is_whole_match(const Text& selected, const Needle& needle) {
    if (needle.empty()) return false;
    const auto end = needle.match_at(selected, 0);
    return end && *end == selected.size();
}

}  // namespace matching
