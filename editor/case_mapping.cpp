#include "editor/case_mapping.h"

#include <unicode/ucasemap.h>

#include <cstring>
#include <memory>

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
    // The root locale: no language's tailoring (Turkish dotless i, Lithuanian dots) applies.
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map([] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &status);
        return U_SUCCESS(status) ? opened : nullptr;  // without one, text stays as it is
    }());
    return map.get();
}

}  // namespace

namespace {

// Appends the ICU conversion of `text` to `out`.
void append_converted(std::string& out, std::string_view text, Case to) {
    const std::size_t at = out.size();
    // Most text keeps its length; a second call gets the exact size when it grows.
    std::size_t capacity = text.size() + text.size() / 8 + 16;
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
        if (U_FAILURE(status)) {
            out.resize(at);
            out.append(text);
            return;
        }
        out.resize(at + static_cast<std::size_t>(length));
        return;
    }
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

}  // namespace

std::string convert(std::string_view text, Case to) {
    std::string out;
    out.reserve(text.size());
    // Lines of ASCII alone take the simple mapping; each line with anything else goes to ICU
    // whole. A line break is never looked across by the mappings.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t other = first_non_ascii(text, i);
        std::size_t line_begin = other;
        if (other < text.size()) {
            const std::size_t lf = text.rfind('\n', other);
            line_begin = lf == std::string_view::npos || lf < i ? i : lf + 1;
        }
        if (line_begin > i) {
            const std::size_t at = out.size();
            out.resize(at + (line_begin - i));
            map_ascii(text.substr(i, line_begin - i), out.data() + at, to);
        }
        if (other == text.size()) break;
        std::size_t line_end = text.find('\n', other);
        line_end = line_end == std::string_view::npos ? text.size() : line_end + 1;
        append_converted(out, text.substr(line_begin, line_end - line_begin), to);
        i = line_end;
    }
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
    for (std::size_t i = size; i < text.size(); ++i)
        if (is_cut_byte(static_cast<unsigned char>(text[i]))) return i + 1;
    return text.size();
}

}  // namespace case_mapping
