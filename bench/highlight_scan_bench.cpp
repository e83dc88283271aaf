// Throughput of the keyword/comment colouring over a large Python-like document.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/appearance/highlight_scan.h"
#include "harness.h"

namespace {

// About 40 bytes a line, mostly ASCII code with some Cyrillic names and comments, so the
// neighbour decoding is exercised at a realistic rate rather than never or always.
std::string make_document(std::size_t target_bytes) {
    // Besides ordinary code, the lines hold awkward cases: keyword letters directly touching
    // Cyrillic ones, a '#' inside a string, and keywords within comments. Changing the set changes
    // the document, and with it the figures.
    static const char* const lines[] = {
        "    def f(x):  # comment",
        "    for item in items: total += item",
        "x = foo_bar(1, 2) + baz_qux(3, 4)",
        "        return self.value + other_value",
        "class Widget(Base):  # a widget",
        "    if x is None and y: return default_value",
        "    elif count > 10: print(count)",
        "    else:  # fall back to the default value",
        "from collections import OrderedDict",
        "while running and not done: pass",
        "    \u0441\u0447\u0451\u0442\u0447\u0438\u043a = "
        "\u0441\u0447\u0451\u0442\u0447\u0438\u043a"
        " + 1",
        "    # \u043f\u0440\u043e\u0432\u0435\u0440\u043a\u0430 if \u0434\u0430\u043d\u043d\u044b"
        "\u0445",
        "    try: \u0437\u043d\u0430\u0447\u0435\u043d\u0438\u0435 = load(path)",
        "    except ValueError as err:",
        "    \u0444\u043b\u0430\u0433if = in\u0432\u0445\u043e\u0434 if \u0444\u043b\u0430\u0433 "
        "else None",
        "with open(name) as fh: data = fh.read()",
        "result = [True, False, None]  # flags",
        "    s = 'text # not code' + \"in\"",
        "    return {\"key\": value, \"other\": 2}",
        "import os, sys  # \u0441\u0438\u0441\u0442\u0435\u043c\u043d\u044b\u0435",
    };
    constexpr std::size_t line_count = sizeof lines / sizeof lines[0];
    // The fixed seed gives the same document on each run, so figures can be compared. The
    // distribution's algorithm is left to the standard library, so another library may pick other
    // lines.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, line_count - 1);
    std::string doc;
    // The loop stops at the first line that reaches the target, so it overshoots by less than one
    // line and its '\n'. The 128 spare bytes cover that without a reallocation.
    doc.reserve(target_bytes + 128);
    while (doc.size() < target_bytes) {
        doc += lines[pick(rng)];
        doc += '\n';
    }
    return doc;
}

// Calls per_line with each line's byte offset and its text without the '\n'. For "ab\nc" the calls
// are (0, "ab") and (3, "c"). Empty lines are passed on, but a '\n' at the very end adds no empty
// line after it.
template <class PerLine>
void for_each_line(std::string_view doc, PerLine&& per_line) {
    std::size_t start = 0;
    while (start < doc.size()) {
        const void* lf = std::memchr(doc.data() + start, '\n', doc.size() - start);
        const std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - doc.data()) : doc.size();
        per_line(start, doc.substr(start, end - start));
        // After a last line with no '\n' this is one past doc.size(), which is why the loop tests
        // with < and not !=.
        start = end + 1;
    }
}

// Megabytes here are decimal: bytes / (ms * 1000) is bytes per microsecond, which equals MB/s. For
// example, 100,000,000 bytes in 50 ms give 2000 MB/s.
std::string mb_per_s(std::size_t bytes, double ms) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0f MB/s (%.1f ms for %.1f MB)", bytes / (ms * 1e3), ms,
                  bytes / 1e6);
    return buf;
}

static bench::Registrar reg("highlight scan", [](bench::Report& r) {
    const std::string doc = make_document(100'000'000);
    // One style byte for each document byte, at the same index. The vector is zero-filled here, so
    // its memory has been written once before the clock starts.
    std::vector<unsigned char> styles(doc.size());
    std::size_t lines = 0;
    for_each_line(doc, [&](std::size_t, std::string_view) { ++lines; });
    r.push_back({"document",
                 std::to_string(doc.size()) + " bytes, " + std::to_string(lines) + " lines, " +
                     std::to_string(doc.size() / std::max<std::size_t>(lines, 1)) + " bytes/line"});

    std::vector<double> samples;
    for (int rep = 0; rep < 5; ++rep) {
        const auto start = bench::Clock::now();
        for_each_line(doc, [&](std::size_t at, std::string_view line) {
            // Adding the line's offset keeps the styles aligned with the document. Each repetition
            // writes over the same buffer, so the tally below counts one pass, not five.
            highlight_scan::style_line(line, styles.data() + at);
        });
        samples.push_back(bench::ms_since(start));
    }
    std::size_t shown[4] = {};
    // The mask keeps the index within the four counters whatever the style byte holds. The style
    // constants used as indices below must therefore stay under 4.
    for (unsigned char s : styles) ++shown[s & 3];
    r.push_back(
        {"style_line, median of 5", mb_per_s(doc.size(), bench::summarise(samples).median)});
    r.push_back({"styled bytes", "keyword " + std::to_string(shown[highlight_scan::style_keyword]) +
                                     ", comment " +
                                     std::to_string(shown[highlight_scan::style_comment])});

    samples.clear();
    std::vector<highlight_scan::Span> spans;
    std::size_t found = 0;
    for (int rep = 0; rep < 3; ++rep) {
        // Reset for each repetition, so the reported count is that of a single pass and not three
        // times as large.
        found = 0;
        const auto start = bench::Clock::now();
        for_each_line(doc, [&](std::size_t, std::string_view line) {
            // clear() keeps the vector's capacity, so once it has grown to fit the busiest line,
            // the timed loop no longer allocates for it.
            spans.clear();
            highlight_scan::scan_line(line, spans);
            found += spans.size();
        });
        samples.push_back(bench::ms_since(start));
    }
    r.push_back({"scan_line, median of 3", mb_per_s(doc.size(), bench::summarise(samples).median) +
                                               ", " + std::to_string(found) + " spans"});

    // The reference is only a test oracle; a tenth of the document is enough to show its cost.
    const std::string_view part(doc.data(), doc.size() / 10);
    // Timed once, without a median. The tenth is cut by byte count and may end inside a line, and
    // its span count covers that part only, so it is not comparable with the scan_line total.
    const auto start = bench::Clock::now();
    const auto ref = highlight_scan::reference_scan(part);
    r.push_back({"reference_scan (10% of document)", mb_per_s(part.size(), bench::ms_since(start)) +
                                                         ", " + std::to_string(ref.size()) +
                                                         " spans"});
});

}  // namespace
