// One keystroke in the middle of a single very long line, wrap off and on: the key's press, its
// release and the paint that follows, each timed, since a window is frozen for as long as the
// longest of them.
#include <malloc.h>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/skerrin.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "window.h"

namespace {

// Python-like text with no line break: keywords throughout, a '#' now and then (so that most of
// the line lies in a comment, as a long line of code with a trailing remark would), and Cyrillic.
// SKERRIN_LONG_LINE_RANDOM=1: words in random order instead, so that few pieces of the line
// repeat (the component's cache of measured pieces then helps little).
std::string random_words(std::size_t bytes) {
    static const char* const words[] = {
        "def",  "handle", "request", "value", "None",   "for",  "item",  "items",  "if",
        "is",   "return", "print",   "class", "Reader", "pass", "total", "строка", "значение",
        "Ёжик", "AV",     "To",      "Wa",    "x",      "=",    "+",     "42",     "(a,",
        "b)",   "office", "fluffy",  "Type",  "LTV",    "yaw",  "Tower", "чтение", "Яма",
    };
    constexpr std::size_t count = sizeof words / sizeof words[0];
    std::string out = "value = compute(# ";
    out.reserve(bytes + 64);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    while (out.size() < bytes) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        out += words[(state >> 33) % count];
        out += (state >> 20) % 7 == 0 ? ", " : " ";
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    out.resize(end);
    return out;
}

std::string make_line(std::size_t bytes) {
    if (qEnvironmentVariableIntValue("SKERRIN_LONG_LINE_RANDOM")) return random_words(bytes);
    static const char* const parts[] = {
        "def handle(request, value=None):  ", "for item in items: ",
        "if item is None: return ",           "print('строка', value) ",
        "class Reader(object): pass ",        "x = total(a, b) + 42 ",
    };
    std::string out;
    out.reserve(bytes + 64);
    out += "value = compute(";  // the start of the line is code, the rest is in a comment
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        out += parts[i % 6];
        if (i == 40) out += "# note: ";
    }
    // Cut at a character boundary.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    out.resize(end);
    return out;
}

struct Phases {
    double press = 0, release = 0, paint = 0;
    double total() const { return press + release + paint; }
    double longest() const { return std::max({press, release, paint}); }
};

// For comparing the component's caches: SKERRIN_LAYOUT_CACHE=0..3 (none, caret, page,
// document), SKERRIN_POSITION_CACHE=<entries>.
void apply_cache_settings(TextArea& area) {
    if (qEnvironmentVariableIsSet("SKERRIN_LAYOUT_CACHE"))
        area.set_layout_cache(qEnvironmentVariableIntValue("SKERRIN_LAYOUT_CACHE"));
    if (qEnvironmentVariableIsSet("SKERRIN_POSITION_CACHE"))
        area.set_position_cache(qEnvironmentVariableIntValue("SKERRIN_POSITION_CACHE"));
}

Phases one_key(bench::Window& w, int i) {
    QWidget* target = w.area().widget();
    const QString ch(QChar(i % 5 == 4 ? ' ' : QChar('a' + i % 26)));
    Phases p;
    auto start = bench::Clock::now();
    QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, ch, Qt::NoModifier);
    p.press = bench::ms_since(start);
    start = bench::Clock::now();
    QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, ch, Qt::NoModifier);
    p.release = bench::ms_since(start);
    start = bench::Clock::now();
    bench::Window::idle();
    p.paint = bench::ms_since(start);
    return p;
}

std::string size_label(std::size_t bytes) {
    return bytes >= 1024 * 1024 ? std::to_string(bytes >> 20) + " MB"
                                : std::to_string(bytes >> 10) + " KB";
}

void long_line_bench(bench::Report& r) {
    std::vector<std::size_t> sizes = {10u << 10, 100u << 10, 1u << 20, 20u << 20};
    // SKERRIN_LONG_LINE_KB="1024" runs only the given sizes (for profiling one of them).
    if (const QByteArray only = qgetenv("SKERRIN_LONG_LINE_KB"); !only.isEmpty()) {
        sizes.clear();
        for (const QByteArray& kb : only.split(',')) sizes.push_back(kb.toULongLong() << 10);
    }
    const QByteArray wraps = qgetenv("SKERRIN_LONG_LINE_WRAP");  // "off", "on" or both
    for (const bool wrap : {false, true}) {
        if (!wraps.isEmpty() && wraps != (wrap ? "on" : "off")) continue;
        for (const std::size_t bytes : sizes) {
            bench::Window w;
            apply_cache_settings(w.area());
            // SKERRIN_LONG_LINE_FONT="Arial" measures in another family (one with kerning takes
            // the component's slower measuring).
            if (const QByteArray family = qgetenv("SKERRIN_LONG_LINE_FONT"); !family.isEmpty())
                w.area().set_font(family.toStdString(), 10);
            w.area().set_wrap(wrap);
            w.area().add_text(make_line(bytes));
            const Pos middle = w.area().position_before(w.area().position_after(bytes / 2));
            w.area().move_caret_and_show(middle);
            w.idle();
            // The first key pays for the line's first layout since the caret moved; a sample
            // of each, then keys until a few seconds are spent.
            const Phases first = one_key(w, 0);
            std::vector<double> totals;
            Phases worst;
            const auto begun = bench::Clock::now();
            for (int i = 1; i <= 60 && (i <= 2 || bench::ms_since(begun) < 8000); ++i) {
                const Phases p = one_key(w, i);
                totals.push_back(p.total());
                if (p.total() > worst.total()) worst = p;
            }
            const bench::Summary s = bench::summarise(totals);
            char buf[256];
            std::snprintf(buf, sizeof buf,
                          "%9.2f ms median %9.2f max (n=%zu) | worst press %.1f release %.1f "
                          "paint %.1f | first %.1f",
                          s.median, s.max, totals.size(), worst.press, worst.release, worst.paint,
                          first.total());
            r.push_back(
                {"one line of " + size_label(bytes) + (wrap ? ", wrap on" : ", wrap off"), buf});
        }
    }
}

bench::Registrar line("long line: keystroke in the middle, until painted", long_line_bench);

// The heap the component's caches of measured pieces hold: laid out with wrap on (every piece of
// the line), in a family whose ligatures send the pieces that hold an f to QTextLayout and so to
// the position cache, then after the view shows a new empty document. Heap in use (glibc's
// count), since freed small blocks need not leave the resident set.
double heap_mb() {
    return static_cast<double>(mallinfo2().uordblks) / (1 << 20);
}

void long_line_memory_bench(bench::Report& r) {
    bench::Window w;
    apply_cache_settings(w.area());
    const QByteArray family = qgetenv("SKERRIN_LONG_LINE_FONT");
    w.area().set_font(family.isEmpty() ? "DejaVu Sans" : family.toStdString(), 10);
    w.area().set_wrap(true);
    const double window = heap_mb();
    w.area().add_text(random_words(20u << 20));
    const double text = heap_mb();
    w.idle();
    const double laid_out = heap_mb();
    TextArea::Document doc = w.area().create_document();
    w.area().leave_document();
    w.area().show_document(doc, {});
    w.area().release(doc);
    w.idle();
    const double left = heap_mb();
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "%7.1f MB laid out beyond its text, %7.1f MB beyond the empty window after a "
                  "new document",
                  laid_out - text, left - window);
    r.push_back({"one line of 20 MB, wrap on", buf});
}
bench::Registrar line_memory("long line: heap of a 20 MB line's layout, and once left",
                             long_line_memory_bench);

}  // namespace
