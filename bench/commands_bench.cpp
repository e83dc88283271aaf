// The editing commands and the font commands on a 100 MB document, offscreen: upper-casing the
// whole text, a 10 MB paste, a size step and the wrap switch, each until the window is idle.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/skerrin.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "support/internals.h"
#include "window.h"

namespace {

// Folds the text into one 64-bit value byte by byte, so the result depends on the bytes and their
// order, not on where for_each_piece happens to split them. The loop variable must stay unsigned
// char: a signed one would sign-extend bytes from 0x80 up and flip the high bits of h as well.
std::uint64_t document_hash(TextArea& area) {
    std::uint64_t h = 1469598103934665603ull;
    area.for_each_piece([&](std::string_view piece) {
        for (unsigned char c : piece) h = (h ^ c) * 1099511628211ull;
    });
    return h;
}

// The longest the event loop goes without running a zero-delay timer, over `ms`.
double longest_stall(int ms) {
    // Each round queues one zero-delay timer and pumps events until it has run; the gap since the
    // previous round is the time the loop was busy. The limit is tested only between rounds, so a
    // stall that starts before `ms` is up is still measured to its end.
    QElapsedTimer total, gap;
    double worst = 0;
    total.start();
    gap.start();
    while (total.elapsed() < ms) {
        bool ran = false;
        // The lambda holds a reference to `ran`, which is sound because the loop below does not
        // leave this scope until the timer has fired.
        QTimer::singleShot(0, [&] { ran = true; });
        while (!ran) QApplication::processEvents(QEventLoop::AllEvents, 5);
        worst = std::max(worst, gap.nsecsElapsed() / 1e6);
        gap.restart();
    }
    return worst;
}

std::string mb(long kb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f MB", kb / 1024.0);
    return buf;
}

// The steps share one window and one document, so their order matters: each starts from the text,
// caret and font the previous one left.
void conversion_bench(bench::Report& r) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.py");
    {
        // The inner scope closes the stream, so the file is complete before it is opened, and
        // frees the generated text before resident memory is read.
        std::ofstream out(path.toStdString(), std::ios::binary);
        const std::string text = bench::python_like_text(std::size_t(100) * 1024 * 1024);
        out.write(text.data(), std::streamsize(text.size()));
    }
    bench::Window w;
    w.app->open_file_by_path(path);
    SkerrinInternals::wait_for_work(*w.app);
    w.area().move_caret_and_show(w.area().length() / 2);
    // Puts the middle of the document on screen, so that idle() after each command includes
    // painting real lines there.
    w.area().set_first_visible_line(w.area().line_from_position(w.area().length() / 2));
    w.idle();
    const std::uint64_t original = document_hash(w.area());
    const long before = bench::status_kb("VmRSS");
    // The peak is reset after loading and hashing, just before the clock starts, so that the later
    // VmHWM reading belongs to the conversion.
    bench::reset_peak();
    auto start = bench::Clock::now();
    w.app->convert_to_upper();
    w.idle();
    const double ms = bench::ms_since(start);
    const long after = bench::status_kb("VmRSS"), peak = bench::status_kb("VmHWM");
    r.push_back({"upper case of 100 MB, nothing selected, until idle", bench::format_ms(ms)});
    r.push_back({"  resident before | after | peak during",
                 mb(before) + " | " + mb(after) + " (+" + mb(after - before) +
                     ", the undo record of old and new text) | " + mb(peak)});
    start = bench::Clock::now();
    w.app->undo_action();
    w.idle();
    const double undo_ms = bench::ms_since(start);
    // Hashing comes after undo_ms is taken and is not part of it. "more than 1" means only that a
    // single undo did not bring the original hash back; no further undos are tried.
    const bool one_step = document_hash(w.area()) == original;
    r.push_back({"  undo steps to take it back", std::string(one_step ? "1" : "more than 1") +
                                                     " (" + bench::format_ms(undo_ms) + ")"});
    start = bench::Clock::now();
    // This conversion is not undone, so the steps below run on the lower-cased text.
    w.app->convert_to_lower();
    w.idle();
    r.push_back({"lower case of 100 MB, nothing selected, until idle",
                 bench::format_ms(bench::ms_since(start))});

    // Paste of 10 MB in the middle, its refreshes and painting included.
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(bench::python_like_text(std::size_t(10) * 1024 * 1024)));
    w.area().move_caret_and_show(w.area().length() / 2);
    // Settles the caret move before the clock starts, leaving the paste alone to be timed.
    w.idle();
    start = bench::Clock::now();
    w.app->paste_text();
    w.idle();
    r.push_back({"paste of 10 MB into the middle of 100 MB, until idle",
                 bench::format_ms(bench::ms_since(start))});
    start = bench::Clock::now();
    w.app->undo_action();
    w.idle();
    r.push_back({"  undo of that paste, until idle", bench::format_ms(bench::ms_since(start))});

    std::vector<double> zooms;
    // Even rounds zoom in and odd ones out, so the size swings around its starting point instead
    // of drifting over the eight samples.
    for (int i = 0; i < 8; ++i) {
        start = bench::Clock::now();
        i % 2 ? w.app->zoom_out() : w.app->zoom_in();
        w.idle();
        zooms.push_back(bench::ms_since(start));
    }
    // With eight samples the median is sorted element 8 / 2 = 4, the fifth smallest, not an
    // average of the middle two.
    const bench::Summary z = bench::summarise(zooms);
    r.push_back({"size step on 100 MB, until idle",
                 bench::format_ms(z.median) + " median, " + bench::format_ms(z.max) + " max"});
    start = bench::Clock::now();
    w.app->change_font("Arial");
    w.idle();
    r.push_back(
        {"font family change on 100 MB, until idle", bench::format_ms(bench::ms_since(start))});

    for (const bool on : {true, false, true, false}) {
        start = bench::Clock::now();
        w.app->toggle_wrap(on);
        w.idle();
        const double toggle_ms = bench::ms_since(start);
        // Starts once the window is idle, so work that goes on in the event loop after the switch
        // shows up here and not in toggle_ms.
        const double stall = longest_stall(1500);
        r.push_back({std::string("wrap ") + (on ? "on" : "off") + " on 100 MB, until idle",
                     bench::format_ms(toggle_ms) + "; then longest event-loop stall over 1.5 s " +
                         bench::format_ms(stall)});
    }
}

bench::Registrar commands("commands: 100 MB document", conversion_bench);

}  // namespace
