#include "editor/case_mapping.h"

#include <unicode/ucasemap.h>

#include <cstring>
#include <memory>

namespace case_mapping {

namespace {

bool is_ascii(std::string_view text) {
    // Eight bytes at a time: GCC leaves the byte loop scalar.
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) & 0x80) return false;
    return true;
}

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
        return ucasemap_open("", 0, &status);
    }());
    return map.get();
}

}  // namespace

std::string convert(std::string_view text, Case to) {
    std::string out;
    if (text.empty()) return out;
    if (is_ascii(text)) {
        out.resize(text.size());
        map_ascii(text, out.data(), to);
        return out;
    }
    // Most text keeps its length; a second call gets the exact size when it grows.
    std::size_t capacity = text.size() + text.size() / 8 + 16;
    for (;;) {
        out.resize(capacity);
        UErrorCode status = U_ZERO_ERROR;
        const auto convert_fn = to == Case::upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
        const int32_t length =
            convert_fn(root_case_map(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                       static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && static_cast<std::size_t>(length) > capacity) {
            capacity = static_cast<std::size_t>(length);
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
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
