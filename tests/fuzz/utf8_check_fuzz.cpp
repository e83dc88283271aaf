// The strict UTF-8 check of a file being opened, over the whole buffer and block by block with
// block sizes chosen by the input, against a byte-at-a-time state machine written from the table
// of well-formed sequences (kind, offset and the user's message) and against ICU's U8_NEXT (the
// offset).
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/document/file_format.h"
#include "tests/fuzz/fuzz.h"

namespace {

enum class Kind { stray, invalid, incomplete, truncated, overlong, surrogate, above_max };

struct Fault {
    std::size_t offset;
    Kind kind;
    std::string text;
};

std::string hex(unsigned char b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// The message for a fault at `offset` whose sequence `seq` was read up to the fault.
std::string message(Kind kind, std::size_t offset, std::string_view seq, int next) {
    const std::string at = " в позиции " + std::to_string(offset);
    const auto u = [&](std::size_t k) { return static_cast<unsigned char>(seq[k]); };
    auto bytes = [&](bool genitive) {
        std::string s = (genitive ? "ведущего байта " : "ведущим байтом ") + hex(u(0));
        if (seq.size() == 2) s += genitive ? " и байта продолжения" : " и байтом продолжения";
        if (seq.size() > 2) s += genitive ? " и байтов продолжения" : " и байтами продолжения";
        for (std::size_t k = 1; k < seq.size(); ++k) s += " " + hex(u(k));
        return s;
    };
    switch (kind) {
        case Kind::stray:
            return "байт продолжения UTF-8 " + hex(u(0)) + " без ведущего байта" + at;
        case Kind::invalid:
            return "недопустимый байт UTF-8 " + hex(u(0)) + at;
        case Kind::incomplete:
            return "неполная последовательность UTF-8" + at + ": за " + bytes(false) + " следует " +
                   hex(static_cast<unsigned char>(next));
        case Kind::truncated:
            return "последовательность UTF-8" + at + " обрывается в конце файла после " +
                   bytes(true);
        case Kind::overlong:
            return "избыточно длинная последовательность UTF-8" + at;
        case Kind::surrogate:
            return "недопустимый в UTF-8 суррогатный код" + at;
        case Kind::above_max:
            return "последовательность UTF-8 со значением больше U+10FFFF" + at;
    }
    return {};
}

// One byte at a time: outside a sequence a byte is ASCII, a lead (which sets how many
// continuation bytes follow and the range of the first of them) or a fault; inside one, a byte
// outside 80..BF ends it too soon and a first continuation outside its range is the lead's fault.
std::optional<Fault> state_machine(std::string_view s) {
    std::size_t start = 0, need = 0;
    unsigned lo = 0x80, hi = 0xBF;
    Kind range_fault = Kind::overlong;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned b = static_cast<unsigned char>(s[i]);
        if (need > 0) {
            const std::string_view seq = s.substr(start, i - start);
            if (b < 0x80 || b > 0xBF)
                return Fault{start, Kind::incomplete,
                             message(Kind::incomplete, start, seq, int(b))};
            if (b < lo || b > hi)
                return Fault{start, range_fault, message(range_fault, start, seq, 0)};
            lo = 0x80;
            hi = 0xBF;
            --need;
            continue;
        }
        start = i;
        if (b < 0x80) continue;
        const std::string_view one = s.substr(i, 1);
        if (b <= 0xBF) return Fault{i, Kind::stray, message(Kind::stray, i, one, 0)};
        if (b <= 0xC1 || b >= 0xF5)
            return Fault{i, Kind::invalid, message(Kind::invalid, i, one, 0)};
        need = b <= 0xDF ? 1 : b <= 0xEF ? 2 : 3;
        lo = 0x80;
        hi = 0xBF;
        range_fault = Kind::overlong;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F, range_fault = Kind::surrogate;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F, range_fault = Kind::above_max;
    }
    if (need > 0) {
        const std::string_view seq = s.substr(start);
        return Fault{start, Kind::truncated, message(Kind::truncated, start, seq, 0)};
    }
    return std::nullopt;
}

// The offset of the first ill-formed sequence as ICU reads it, or npos.
std::size_t icu_first_error(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) return static_cast<std::size_t>(at);
    }
    return std::string_view::npos;
}

// The check as a load runs it: blocks of the sizes given, each with what the last one left
// unjudged in front of it; the last block is the one that comes back short.
std::optional<file_format::Utf8Error> block_wise(std::string_view s, std::uint64_t seed) {
    std::string block;
    std::size_t at = 0, base = 0;
    for (;;) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const std::size_t want = 1 + ((seed & 1) ? (seed >> 8) % 4096 : (seed >> 8) % 8);
        const std::size_t got = std::min(want, s.size() - at);
        block.append(s.substr(at, got));
        at += got;
        const bool last = got < want;
        std::size_t judged = 0;
        if (auto bad = file_format::find_utf8_error_in_piece(block, base, last, judged)) return bad;
        FUZZ_CHECK(
            judged <= block.size() && (last ? judged == block.size() : block.size() - judged <= 3),
            "judged %zu of %zu", judged, block.size());
        base += judged;
        block.erase(0, judged);
        if (last) {
            FUZZ_CHECK(base == s.size(), "judged %zu of %zu bytes", base, s.size());
            return std::nullopt;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // The first bytes choose the block sizes; the text is the rest, sometimes behind a run of
    // ASCII long enough to reach the word-at-a-time paths.
    std::string sizes_bytes;
    for (int k = 0; k < 8; ++k) sizes_bytes += static_cast<char>(in.byte());
    const std::size_t padding = in.flag() ? in.below(200) : 0;
    std::string text(padding, 'a');
    text += in.rest();

    const auto whole = file_format::find_utf8_error(text);
    const auto expected = state_machine(text);
    const std::size_t icu = icu_first_error(text);
    FUZZ_CHECK(whole.has_value() == expected.has_value(), "whole %s, reference %s",
               whole ? whole->description.c_str() : "valid",
               expected ? expected->text.c_str() : "valid");
    FUZZ_CHECK((icu == std::string_view::npos) == !expected.has_value(), "ICU offset %zu", icu);
    if (expected) {
        FUZZ_CHECK(whole->offset == expected->offset && icu == expected->offset,
                   "offset %zu, reference %zu, ICU %zu", whole->offset, expected->offset, icu);
        FUZZ_CHECK(whole->description == expected->text, "\"%s\" against \"%s\"",
                   whole->description.c_str(), expected->text.c_str());
    }

    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (const char c : sizes_bytes) seed = seed * 0x100000001B3ull ^ static_cast<unsigned char>(c);
    for (int round = 0; round < 3; ++round, seed += 0x632BE59BD9B4E019ull) {
        const auto pieces = block_wise(text, seed | 1);
        FUZZ_CHECK(pieces.has_value() == expected.has_value(), "block-wise %s, reference %s",
                   pieces ? pieces->description.c_str() : "valid",
                   expected ? expected->text.c_str() : "valid");
        if (expected)
            FUZZ_CHECK(pieces->offset == expected->offset && pieces->description == expected->text,
                       "block-wise \"%s\" at %zu against \"%s\"", pieces->description.c_str(),
                       pieces->offset, expected->text.c_str());
    }
    return 0;
}
