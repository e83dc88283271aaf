// What the fuzz targets share: a failed check prints both sides and aborts, which libFuzzer
// records as a crash with the input and the corpus replay reports as a failed test; and a reader
// that turns the fuzzer's bytes into choices (sizes, positions) and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(cond, ...)                                                             \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                            \
            std::fputc('\n', stderr);                                                     \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace fuzz {

// Reads choices from the front of the input; once it runs dry every choice is 0.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : p(data), n(size) {}
    std::uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // A number in [0, bound) (0 when bound is 0).
    std::size_t below(std::size_t bound) {
        if (bound == 0) return 0;
        std::uint32_t v = byte();
        v = (v << 8) | byte();
        v = (v << 8) | byte();
        return v % bound;
    }
    bool flag() { return byte() & 1; }
    std::size_t left() const { return n; }
    // The rest of the input as bytes.
    std::string_view rest() {
        std::string_view out(reinterpret_cast<const char*>(p), n);
        p += n;
        n = 0;
        return out;
    }

  private:
    const std::uint8_t* p;
    std::size_t n;
};

// Appends the UTF-8 form of a code point (no checks: callers pass scalar values).
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Well-formed text from arbitrary bytes: each byte picks one character from `alphabet`, so that
// short inputs are dense in the characters a piece of logic treats specially.
inline std::string text_from(std::string_view bytes, const char32_t* alphabet, std::size_t size) {
    std::string out;
    for (const char b : bytes) append_utf8(out, alphabet[static_cast<unsigned char>(b) % size]);
    return out;
}

}  // namespace fuzz
