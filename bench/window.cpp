#include "window.h"

#include "core/simd.h"
#include "harness.h"

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractScrollArea>
#include <QAccessible>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "editor/scintilla.h"

namespace bench {

std::string python_like_text(std::size_t bytes) {
    static const char* const lines[] = {
        "def handle(request, value=None):      \n", "    for item in items:  # walk them   \n",
        "        if item is None: return False \n", "    print('строка', value)  # вывод   \n",
        "class Reader(object):  pass           \n", "    x = compute_total(a, b) + 42      \n",
    };
    std::string out;
    out.reserve(bytes + 64);
    // The loop overshoots by less than one line, which the 64 spare bytes hold without
    // reallocating; `resize` then cuts to the exact size, perhaps in mid-line.
    for (std::size_t i = 0; out.size() < bytes; ++i) out += lines[i % 6];
    out.resize(bytes);
    return out;
}

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    // The colon makes the whole field name match. `stol` skips the blanks and stops at the unit:
    // "VmRSS:   2048 kB" gives 2048. A missing field gives -1.
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

namespace {

// Line breaks counted sixteen bytes at a time, as wc -l does with vector instructions: a memchr
// per line of 40 bytes took twice wc's time.
SKERRIN_POPCNT long long line_breaks(const char* s, std::size_t n) {
    long long lines = 0;
    std::size_t i = 0;
#if SKERRIN_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        lines += std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf))));
    }
#endif
    for (; i < n; ++i) lines += s[i] == '\n';
    return lines;
}

}  // namespace

PhysicalReferences physical_references(const char* path) {
    PhysicalReferences best{1e300, 1e300, 0};
    std::vector<char> block(std::size_t(1) << 20);
    for (int round = 0; round < 3; ++round) {
        for (const bool count : {false, true}) {
            const int fd = ::open(path, O_RDONLY);
            if (fd < 0) return {};
            const auto start = Clock::now();
            long long lines = 0;
            for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) {
                if (count) lines += line_breaks(block.data(), std::size_t(n));
            }
            const double ms = ms_since(start);
            ::close(fd);
            double& slot = count ? best.count_lines_ms : best.read_ms;
            slot = std::min(slot, ms);
            if (count) best.lines = lines;
        }
    }
    return best;
}

Window::Window() {
    QAccessible::setActive(true);
    Skerrin::Setup setup;
    setup.read_system_theme = [] { return std::string("dark"); };
    setup.prompts.error_box = [](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
    };
    setup.prompts.information_box = [](const QString&, const QString&) {};
    // The lambda keeps `this`, so the window must stay at one address. `on_box` is looked up at
    // each call and can be set later.
    setup.prompts.owned_information_box = [this](QWidget*, const QString&, const QString& text) {
        if (on_box) on_box(text);
    };
    app = std::make_unique<Skerrin>(&root, std::move(setup));
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) std::fprintf(stderr, "window not exposed\n");
    app->text_area->widget()->setFocus();
    idle();
}

void Window::idle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace bench
