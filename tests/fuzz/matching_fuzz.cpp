// Case-blind find, find with wrap, replace all and the selection comparison, with the text in
// two pieces split at every byte, against a naive search: the whole text decoded by ICU, each
// character lowered by ICU's one-to-one mapping (u_tolower) and compared at every character
// start, the selection by the same rule.
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>
#include <vector>

#include "core/search/matching.h"
#include "tests/fuzz/fuzz.h"

namespace {

// The entry at starts[k] is where lowered[k] begins, and starts holds one entry more than lowered,
// so starts[k + m] is the end of a match of m characters even when it reaches the end of the text.
// An empty string gives starts {0} and no characters.
struct Decoded {
    std::vector<std::size_t> starts;  // byte offset of each character, then the text's size
    std::vector<UChar32> lowered;
};

// U8_NEXT moves i past the character it reads, so the offset is stored first. Callers pass only
// well-formed text, built by text_from, cut at character starts or upper-cased by ICU, so c is a
// real code point.
Decoded decode(std::string_view s) {
    Decoded d;
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        d.starts.push_back(std::size_t(i));
        UChar32 c;
        U8_NEXT(p, i, n, c);
        d.lowered.push_back(u_tolower(c));
    }
    d.starts.push_back(s.size());
    return d;
}

// Both from and limit are byte offsets that bound where a match starts; the match itself may run
// past limit. Its end comes from the text's own offsets, since lengths can differ: in "a" followed
// by U+212A (starts 0, 1, 4) the needle "k" matches [1, 4), three bytes for a needle of one.
std::optional<matching::Match> naive_find(const Decoded& text, const Decoded& needle,
                                          std::size_t from, std::size_t limit) {
    const std::size_t m = needle.lowered.size();
    for (std::size_t k = 0; k + m <= text.lowered.size(); ++k) {
        const std::size_t at = text.starts[k];
        if (at < from) continue;
        if (at >= limit) break;
        bool same = true;
        for (std::size_t j = 0; j < m && same; ++j) same = text.lowered[k + j] == needle.lowered[j];
        if (same) return matching::Match{at, text.starts[k + m]};
    }
    return std::nullopt;
}

// Full mapping, unlike the one-to-one lowering in decode, so one character may become several:
// U+00DF gives "SS", which lowers to "ss" and no longer equals the needle. If ICU reports an error
// the result is empty.
std::string full_upper(std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);
    std::string out(s.size() * 3 + 16, '\0');
    const int32_t n = ucasemap_utf8ToUpper(map, out.data(), int32_t(out.size()), s.data(),
                                           int32_t(s.size()), &status);
    ucasemap_close(map);
    out.resize(U_SUCCESS(status) ? std::size_t(n) : 0);
    return out;
}

const char32_t alphabet[] = {'a',     'b',     'A',     'k',    'K',    's',    'S',
                             'i',     'I',     ' ',     '\n',   0x212A, 0x0130, 0x0131,
                             0x03A3,  0x03C3,  0x03C2,  0x00DF, 0x1E9E, 0x0401, 0x0451,
                             0x0416,  0x0436,  0x01C4,  0x01C5, 0x01C6, 0x0307, 0x017F,
                             0x1F600, 0x10400, 0x10428, 0x2126, 0x03C9, 0x0000, 0xFB00};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // One to four characters, one per byte, so the needle is never empty; the replace loop below
    // relies on that to move forward.
    const std::size_t needle_chars = 1 + in.below(4);
    std::string needle_bytes;
    for (std::size_t k = 0; k < needle_chars; ++k) needle_bytes += static_cast<char>(in.byte());
    const std::size_t from_choice = in.below(1 << 20);
    const std::size_t limit_choice = in.below(1 << 20);
    const std::size_t max_choice = in.below(1 << 20);
    const std::uint8_t flips = in.byte();
    std::string_view rest = in.rest();
    // Every cut below repeats all the searches over the whole text, so the cost grows at least
    // with the square of its length.
    if (rest.size() > 160) rest = rest.substr(0, 160);
    const std::string text = fuzz::text_from(rest, alphabet, std::size(alphabet));
    const std::string search = fuzz::text_from(needle_bytes, alphabet, std::size(alphabet));
    // Half is counted in bytes and may split a character, so the replacement can be ill-formed; it
    // is only copied and compared as bytes.
    const std::string replacement = "<" + search.substr(0, search.size() / 2) + ">";

    const Decoded t = decode(text), s = decode(search);
    const std::size_t chars = t.lowered.size();
    // The modulus chars + 1 matches the size of starts, so the text's end can be chosen and an
    // empty text gives 0.
    const std::size_t from = t.starts[from_choice % (chars + 1)];
    const std::size_t limit = t.starts[limit_choice % (chars + 1)];
    const auto want_from = naive_find(t, s, from, matching::npos);
    const auto want_limited = naive_find(t, s, from, limit);
    // The second search runs only when nothing starts at or after from, so it can find only a
    // match starting before from, including one that reaches across it.
    const auto want_wrap = want_from ? want_from : naive_find(t, s, 0, matching::npos);
    std::string want_replaced;
    std::int64_t want_count = 0;
    // Searching resumes at the end of the match in the original text, so matches don't overlap and
    // replacements aren't searched: "aaa" with needle "aa" gives "<a>a" and a count of 1.
    for (std::size_t pos = 0;;) {
        const auto m = naive_find(t, s, pos, matching::npos);
        if (!m) {
            want_replaced.append(text, pos, std::string::npos);
            break;
        }
        want_replaced.append(text, pos, m->begin - pos);
        want_replaced += replacement;
        ++want_count;
        pos = m->end;
    }
    // Ranges from 0 to seven bytes above the full result, so both outcomes occur; a limit equal to
    // the result's size must still succeed.
    const std::size_t max_size = max_choice % (want_replaced.size() + 8);

    // The selection to compare: a stretch of the text, or the search text with some of its
    // characters in upper case, which lowers back to it far more often.
    std::string selected;
    if (flips & 1) {
        // Empty when limit is not past from.
        selected = text.substr(from, std::max(from, limit) - from);
    } else {
        const Decoded parts = decode(search);
        for (std::size_t k = 0; k + 1 < parts.starts.size(); ++k) {
            const std::string_view ch(search.data() + parts.starts[k],
                                      parts.starts[k + 1] - parts.starts[k]);
            selected += (flips >> (1 + k % 7)) & 1 ? full_upper(ch) : std::string(ch);
        }
    }
    // A selection is replaced when it is one whole match, by the same one-to-one rule.
    const bool want_equal = decode(selected).lowered == s.lowered;

    const matching::Needle needle(search);
    FUZZ_CHECK(needle.characters() == s.lowered.size(), "needle of %zu characters",
               needle.characters());
    // Cuts fall inside multi-byte characters too, and at both ends, where one piece is empty.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const matching::Text two{std::string_view(text).substr(0, cut),
                                 std::string_view(text).substr(cut)};
        const auto got = matching::find(two, needle, from);
        FUZZ_CHECK(got == want_from, "find from %zu, cut %zu: %s against %s", from, cut,
                   got ? std::to_string(got->begin).c_str() : "none",
                   want_from ? std::to_string(want_from->begin).c_str() : "none");
        const auto limited = matching::find(two, needle, from, limit);
        FUZZ_CHECK(limited == want_limited, "find in [%zu, %zu), cut %zu", from, limit, cut);
        const auto wrapped = matching::find_with_wrap(two, needle, from);
        FUZZ_CHECK(wrapped == want_wrap, "find with wrap from %zu, cut %zu", from, cut);
        const auto replaced = matching::replace_all(two, needle, replacement);
        FUZZ_CHECK(
            !replaced.too_long && replaced.count == want_count && replaced.text == want_replaced,
            "replace all, cut %zu: %lld replaced, naive %lld", cut, (long long)replaced.count,
            (long long)want_count);
        const auto bounded = matching::replace_all(two, needle, replacement, max_size);
        // Once the result is too long, its text is not compared.
        FUZZ_CHECK(bounded.too_long == (want_replaced.size() > max_size) &&
                       (bounded.too_long || bounded.text == want_replaced),
                   "replace all up to %zu bytes, cut %zu: too long %d", max_size, cut,
                   int(bounded.too_long));
        // The same cut splits the selection, whose length differs from the text's; substr throws
        // when asked to start past the end.
        if (cut <= selected.size()) {
            const matching::Text sel{std::string_view(selected).substr(0, cut),
                                     std::string_view(selected).substr(cut)};
            FUZZ_CHECK(matching::is_whole_match(sel, needle) == want_equal,
                       "is_whole_match, cut %zu: naive %d", cut, int(want_equal));
        }
    }
    return 0;
}
