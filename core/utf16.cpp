#include "core/utf16.h"

#include "core/utf8.h"

namespace utf16 {

namespace {
// The high bit of each byte of v that is 0xF0 or above: its bits 7 to 4 all set. The shifts move
// bits 6, 5 and 4 of each byte to bit 7 of the same byte; what crosses into the next byte lands
// below its bit 7, which the mask drops.
constexpr std::uint64_t four_byte_leads(std::uint64_t v) {
    return v & (v << 1) & (v << 2) & (v << 3) & utf8::high_bits;
}
}  // namespace

std::int64_t units(std::string_view text) {
    return static_cast<std::int64_t>(text.size()) - utf8::count_continuation_bytes(text) +
           utf8::count_lanes(text, four_byte_leads);
}

Prefix prefix(std::string_view text, std::int64_t count) {
    std::int64_t taken = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Eight ASCII bytes are eight code units: a long line is mostly walked a word at a time
        // (a byte at a time took 9 ms for 10 MB).
        if (i + 8 <= text.size() && taken + 8 <= count &&
            (utf8::load_word(text.data() + i) & utf8::high_bits) == 0) {
            i += 8;
            taken += 8;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[i]);
        if (!utf8::is_continuation(b)) {
            const int width = b >= 0xF0 ? 2 : 1;
            if (taken + width > count) return {i, taken};
            taken += width;
        }
        ++i;
    }
    return {text.size(), taken};
}

}  // namespace utf16
