// The keyword and comment scanner against a naive scan of each line: the line decoded one
// character at a time by ICU, runs of letters (L*), decimal digits (Nd) and '_' compared with
// the 20 keywords, the comment from the first '#'. Checked through the three entry points the
// colouring uses: scan_line, style_line, and keywords_in_stretch on a stretch of the code part
// of a line widened the way the lazy colouring of long lines widens it.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/appearance/highlight_scan.h"
#include "tests/fuzz/fuzz.h"

namespace {

using highlight_scan::Kind;
using highlight_scan::Span;

bool word_character(UChar32 c) {
    if (c == '_') return true;
    const int8_t type = u_charType(c);
    return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
           type == U_MODIFIER_LETTER || type == U_OTHER_LETTER || type == U_DECIMAL_DIGIT_NUMBER;
}

bool keyword(std::string_view w) {
    static const char* const list[] = {
        "def", "class", "import", "from",  "return", "if",    "elif", "else", "while", "for",
        "in",  "try",   "except", "print", "True",   "False", "None", "pass", "with",  "as"};
    for (const char* k : list)
        if (w == k) return true;
    return false;
}

// Keyword spans of `line` that start before `code_end`, then the comment.
std::vector<Span> naive(std::string_view line) {
    std::vector<Span> out;
    const std::size_t hash = line.find('#');
    const auto* p = reinterpret_cast<const std::uint8_t*>(line.data());
    const auto n = static_cast<int32_t>(line.size());
    int32_t run_begin = -1;
    for (int32_t i = 0; i <= n;) {
        const int32_t at = i;
        UChar32 c = -1;
        if (i < n) U8_NEXT(p, i, n, c);
        const bool word = i <= n && at < n && c >= 0 && word_character(c);
        if (word && run_begin < 0) run_begin = at;
        if (!word && run_begin >= 0) {
            const std::string_view run = line.substr(run_begin, at - run_begin);
            if (keyword(run))
                out.push_back({std::size_t(run_begin), std::size_t(at), Kind::keyword});
            run_begin = -1;
        }
        if (at == n) break;
    }
    if (hash != std::string_view::npos) out.push_back({hash, line.size(), Kind::comment});
    return out;
}

const char32_t alphabet[] = {
    'd',    'e',    'f',    'i',     'n',    'a',    's',     'r',    't',   'u',    'o',    'l',
    'c',    'p',    'w',    'h',     'x',    'm',    'T',     'F',    'N',   'y',    'k',    'v',
    '_',    '0',    ' ',    ' ',     '#',    '.',    '(',     '\t',   0xE9,  0x0434, 0x0661, 0x00B2,
    0x0301, 0x02B0, 0x3042, 0x1F600, 0x00A0, 0x2028, 0x10400, 0x200D, 0x00AA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool raw = in.byte() < 0x30;
    const std::size_t stretch_choice = in.below(1 << 20);
    const std::size_t length_choice = in.below(1 << 20);
    const std::string_view rest = in.rest();
    // A line holds no LF.
    std::string line =
        raw ? std::string(rest) : fuzz::text_from(rest, alphabet, std::size(alphabet));
    std::replace(line.begin(), line.end(), '\n', ' ');

    std::vector<Span> spans;
    highlight_scan::scan_line(line, spans);
    std::vector<unsigned char> styles(line.size() + 1, 0xEE);
    highlight_scan::style_line(line, styles.data());
    FUZZ_CHECK(styles[line.size()] == 0xEE, "style_line wrote past the line");
    if (raw) return 0;  // ill-formed bytes: only that nothing breaks

    const std::vector<Span> want = naive(line);
    FUZZ_CHECK(spans == want, "scan_line: %zu spans, naive %zu", spans.size(), want.size());
    std::vector<unsigned char> want_styles(line.size(), highlight_scan::style_default);
    for (const Span& s : want)
        for (std::size_t k = s.begin; k < s.end; ++k)
            if (s.kind == Kind::comment || want_styles[k] != highlight_scan::style_comment)
                want_styles[k] = s.kind == Kind::comment ? highlight_scan::style_comment
                                                         : highlight_scan::style_keyword;
    FUZZ_CHECK(std::equal(want_styles.begin(), want_styles.end(), styles.begin()),
               "style_line differs");

    // A stretch [begin, end) of the code before any '#', widened by the context on both sides to
    // character starts: the keywords that overlap it are those of the whole line.
    const std::size_t code_end = std::min(line.find('#'), line.size());
    if (code_end == 0) return 0;
    auto start_at = [&](std::size_t pos) {
        while (pos > 0 && pos < code_end && (static_cast<unsigned char>(line[pos]) & 0xC0) == 0x80)
            --pos;
        return pos;
    };
    const std::size_t begin = start_at(stretch_choice % code_end);
    const std::size_t end =
        std::max(begin + 1, start_at(begin + 1 + length_choice % (code_end - begin)));
    const std::size_t ctx = highlight_scan::keyword_context;
    const std::size_t from = start_at(begin > ctx ? begin - ctx : 0);
    const std::size_t to = end + ctx >= code_end ? code_end : start_at(end + ctx);
    std::vector<Span> found;
    highlight_scan::keywords_in_stretch(std::string_view(line).substr(from, to - from), from == 0,
                                        to == code_end, found);
    std::vector<std::pair<std::size_t, std::size_t>> got_parts, want_parts;
    for (const Span& s : found) {
        FUZZ_CHECK(s.kind == Kind::keyword && s.begin < s.end && from + s.end <= to, "bad span");
        const std::size_t b = std::max(begin, from + s.begin), e = std::min(end, from + s.end);
        if (b < e) got_parts.push_back({b, e});
    }
    for (const Span& s : want) {
        if (s.kind != Kind::keyword) continue;
        const std::size_t b = std::max(begin, s.begin), e = std::min(end, s.end);
        if (b < e) want_parts.push_back({b, e});
    }
    FUZZ_CHECK(got_parts == want_parts, "stretch [%zu, %zu) of [%zu, %zu): %zu keywords, naive %zu",
               begin, end, from, to, got_parts.size(), want_parts.size());
    return 0;
}
