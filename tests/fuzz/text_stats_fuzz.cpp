// Word, character and line counts against the counting rules read as literally as possible: a
// decoder that takes one character at a time (ICU's U8_NEXT on the bytes its first byte
// announces) and the 29 whitespace code points listed one by one. Checked over the whole text,
// split in two at every character start (the second piece told whether the first ended in
// whitespace), and through a running total that follows random edits by recounting only the
// changed stretch and the character after it, as the status bar's tracker does.
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editor/text_stats.h"
#include "tests/fuzz/fuzz.h"

namespace {

bool listed_whitespace(char32_t c) {
    static const char32_t list[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                    0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                    0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                    0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

bool continuation(char b) {
    return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// The characters of `s` as code points: one per byte that is not a continuation byte, read from
// the bytes its first byte announces; ill-formed ones, and stray bytes after them, as U+FFFD.
std::vector<char32_t> characters(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        std::size_t end = i + 1;
        while (end < s.size() && continuation(s[end])) ++end;
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t announced = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
        const auto* p = reinterpret_cast<const std::uint8_t*>(s.data() + i);
        int32_t k = 0;
        UChar32 c;
        U8_NEXT(p, k, static_cast<int32_t>(std::min(announced, end - i)), c);
        out.push_back(c >= 0 && static_cast<std::size_t>(k) == announced ? char32_t(c) : 0xFFFD);
    }
    return out;
}

text_stats::Totals reference(std::string_view s) {
    text_stats::Totals t;
    bool space_before = true;
    for (const char32_t c : characters(s)) {
        ++t.characters;
        const bool space = listed_whitespace(c);
        t.words += !space && space_before;
        space_before = space;
        t.lines += c == U'\n';
        t.characters_without_spaces += c != U' ' && c != U'\n';
    }
    return t;
}

// Word starts among the characters that begin in [begin, end), judged against the one before.
std::int64_t starts_in(std::string_view s, std::size_t begin, std::size_t end) {
    bool after_space = true;
    if (begin > 0) {
        std::size_t b = begin - 1;
        while (b > 0 && continuation(s[b])) --b;
        const auto before = characters(s.substr(b, begin - b));
        after_space = before.empty() || listed_whitespace(before.back());
    }
    return text_stats::count_word_starts(s.substr(begin, end - begin), after_space);
}

std::size_t char_end(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && continuation(s[pos])) ++pos;
    return pos;
}

std::size_t char_start(std::string_view s, std::size_t pos) {
    while (pos > 0 && pos < s.size() && continuation(s[pos])) --pos;
    return pos;
}

const char32_t alphabet[] = {'a',     'b',      'Z',    '-',    '.',    '\n',   ' ',    '\t',
                             0x0B,    0x0C,     '\r',   0x1C,   0x1F,   0,      0x85,   0xA0,
                             0x1680,  0x2000,   0x2005, 0x200A, 0x200B, 0x2028, 0x2029, 0x202F,
                             0x205F,  0x3000,   0x180E, 0xFEFF, 0x0436, 0x00E9, 0x00C0, 0x0301,
                             0x1F600, 0x10FFFF, 0x0084, 0x2060, 0xFFFD, 0x07FF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool raw = in.byte() < 0x40;  // a quarter of the inputs are bytes as they come
    const std::size_t edits = in.below(8);
    std::vector<std::size_t> edit_choices;
    for (std::size_t k = 0; k < 3 * edits; ++k) edit_choices.push_back(in.below(1 << 16));
    const std::string_view rest = in.rest();
    std::string text =
        raw ? std::string(rest) : fuzz::text_from(rest, alphabet, std::size(alphabet));

    const text_stats::Totals want = reference(text);
    const text_stats::Totals got = text_stats::count_document(text);
    FUZZ_CHECK(got == want, "document: %lld words %lld characters, reference %lld %lld",
               (long long)got.words, (long long)got.characters, (long long)want.words,
               (long long)want.characters);
    const text_stats::Counts whole = text_stats::count_text(text, true);
    FUZZ_CHECK(whole.characters == want.characters && whole.word_starts == want.words &&
                   text_stats::count_characters(text) == want.characters,
               "count_text: %lld words %lld characters", (long long)whole.word_starts,
               (long long)whole.characters);

    // Split in two at every character start.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        if (cut < text.size() && continuation(text[cut])) continue;
        const std::string_view a = std::string_view(text).substr(0, cut);
        const auto first = text_stats::count_text(a, true);
        const auto ends = characters(a);
        const bool after_space = ends.empty() || listed_whitespace(ends.back());
        const auto second = text_stats::count_text(std::string_view(text).substr(cut), after_space);
        FUZZ_CHECK(first.characters + second.characters == want.characters &&
                       first.word_starts + second.word_starts == want.words,
                   "split at %zu: %lld + %lld words, %lld", cut, (long long)first.word_starts,
                   (long long)second.word_starts, (long long)want.words);
    }

    // A running total through edits: each replaces a stretch between character starts.
    if (!raw) {
        std::int64_t words = want.words;
        std::int64_t chars = want.characters;
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t begin = char_start(text, edit_choices[3 * e] % (text.size() + 1));
            const std::size_t end =
                char_start(text, begin + edit_choices[3 * e + 1] % (text.size() - begin + 1));
            const std::size_t pick = edit_choices[3 * e + 2];
            std::string inserted;
            for (std::size_t k = 0; k < pick % 6; ++k)
                fuzz::append_utf8(inserted, alphabet[(pick >> (3 + 2 * k)) % std::size(alphabet)]);
            // Before: the removed characters and the one after them; after: the inserted ones
            // and the same one after them.
            words -= starts_in(text, begin, char_end(text, end));
            chars -=
                text_stats::count_characters(std::string_view(text).substr(begin, end - begin));
            text.replace(begin, end - begin, inserted);
            words += starts_in(text, begin, char_end(text, begin + inserted.size()));
            chars += text_stats::count_characters(inserted);
            const text_stats::Totals now = reference(text);
            FUZZ_CHECK(words == now.words && chars == now.characters,
                       "after edit %zu: %lld words %lld characters, reference %lld %lld", e,
                       (long long)words, (long long)chars, (long long)now.words,
                       (long long)now.characters);
        }
    }
    return 0;
}
