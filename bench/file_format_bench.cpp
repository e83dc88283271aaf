// Load and save costs of a large file: the UTF-8 check, line-break normalisation and writing
// with CR LF, on 100 MB of 40-character lines with one line in eight in Cyrillic.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/document/file_format.h"
#include "harness.h"

namespace {

constexpr std::size_t size_bytes = 100u << 20;
constexpr int runs = 7;

std::string make_text() {
    static const char* const latin[] = {"alpha", "beta", "gamma", "delta", "return", "value",
                                        "if",    "else", "for",   "while", "x",      "= 0;"};
    static const char* const cyrillic[] = {"строка", "текст", "файл", "мир", "ещё", "да"};
    std::mt19937 rng(42);
    std::string text;
    text.reserve(size_bytes + 256);
    std::size_t line = 0;
    while (text.size() < size_bytes) {
        // Counted in characters, so a Cyrillic line is about twice as long in bytes.
        const bool russian = line++ % 8 == 7;
        std::size_t chars = 0;
        while (chars < 40) {
            std::string_view word =
                russian ? cyrillic[rng() % std::size(cyrillic)] : latin[rng() % std::size(latin)];
            const std::size_t width = russian ? word.size() / 2 : word.size();
            if (chars + width + 1 > 40) {
                text.append(40 - chars, ' ');
                break;
            }
            text += word;
            text += ' ';
            chars += width + 1;
        }
        text += '\n';
    }
    return text;
}

std::string figure(const std::vector<double>& samples, std::size_t bytes) {
    const auto s = bench::summarise(samples);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s median, %s max, %.1f GB/s",
                  bench::format_ms(s.median).c_str(), bench::format_ms(s.max).c_str(),
                  bytes / (s.median * 1e6));
    return buf;
}

bench::Registrar reg("file format", [](bench::Report& r) {
    const std::string lf_text = make_text();
    std::string crlf_text;
    file_format::append_with_separator(crlf_text, lf_text, "\r\n");

    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = bench::Clock::now();
        const auto error = file_format::find_utf8_error(lf_text);
        samples.push_back(bench::ms_since(start));
        if (error) {
            std::fprintf(stderr, "generated text rejected: %s\n", error->description.c_str());
            std::abort();
        }
    }
    r.push_back({"validate 100 MB", figure(samples, lf_text.size())});

    // The normaliser works in place, so every run starts from a fresh copy made off the clock.
    auto time_normalise = [&](const std::string& source, std::size_t expected) {
        std::vector<double> out;
        std::string work;
        for (int i = 0; i < runs; ++i) {
            work = source;
            const auto start = bench::Clock::now();
            const std::size_t n = file_format::normalise_line_breaks(work.data(), work.size());
            out.push_back(bench::ms_since(start));
            if (n != expected) {
                std::fprintf(stderr, "normalised length %zu, expected %zu\n", n, expected);
                std::abort();
            }
        }
        return out;
    };
    r.push_back({"normalise 100 MB, LF only",
                 figure(time_normalise(lf_text, lf_text.size()), lf_text.size())});
    r.push_back({"normalise 100 MB, CR LF",
                 figure(time_normalise(crlf_text, lf_text.size()), crlf_text.size())});

    samples.clear();
    for (int i = 0; i < runs; ++i) {
        std::string out;
        const auto start = bench::Clock::now();
        file_format::append_with_separator(out, lf_text, "\r\n");
        samples.push_back(bench::ms_since(start));
        if (out.size() != crlf_text.size()) std::abort();
    }
    // A fresh buffer, as a save makes one: about 55 ms of this is the kernel faulting in pages.
    r.push_back({"write 100 MB with CR LF, new buffer", figure(samples, lf_text.size())});

    samples.clear();
    std::string reused;
    for (int i = 0; i < runs; ++i) {
        reused.clear();
        const auto start = bench::Clock::now();
        file_format::append_with_separator(reused, lf_text, "\r\n");
        samples.push_back(bench::ms_since(start));
        if (reused != crlf_text) std::abort();
    }
    r.push_back({"write 100 MB with CR LF, reused buffer", figure(samples, lf_text.size())});
});

}  // namespace
