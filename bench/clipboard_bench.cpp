// Copy and cut of the whole of a 100 MB and a 1 GB document: the time they hold the event thread
// and the memory they add at their peak. Offscreen by default; QT_QPA_PLATFORM=xcb with a
// DISPLAY measures Qt's X11 clipboard instead.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/skerrin.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "support/internals.h"
#include "window.h"

namespace {

std::string mb(long kb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f MB", kb / 1024.0);
    return buf;
}

void clipboard_bench(bench::Report& r, std::size_t megabytes) {
    QTemporaryDir dir(QDir::tempPath() + "/skerrin-clipboard-bench-XXXXXX");
    const QString path = dir.filePath("big.py");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        const std::string block = bench::python_like_text(std::size_t(64) << 20);
        for (std::size_t left = megabytes << 20; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            out.write(block.data(), std::streamsize(n));
            left -= n;
        }
    }
    bench::Window w;
    w.app->open_file_by_path(path);
    SkerrinInternals::wait_for_work(*w.app);
    QFile::remove(path);
    w.idle();
    const std::string size = std::to_string(megabytes) + " MB";
    for (const bool cut : {false, true}) {
        w.app->select_all();
        w.idle();
        const long before = bench::status_kb("VmRSS");
        bench::reset_peak();
        const auto start = bench::Clock::now();
        cut ? w.app->cut_text() : w.app->copy_text();
        const double ms = bench::ms_since(start);
        w.idle();
        const double idle_ms = bench::ms_since(start);
        const long peak = bench::status_kb("VmHWM");
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const bool whole = data && data->hasText();
        r.push_back(
            {std::string(cut ? "cut" : "copy") + " of all of " + size + " on the event thread",
             bench::format_ms(ms) + ", " + bench::format_ms(idle_ms) + " until idle" +
                 (whole ? "" : " (nothing on the clipboard)")});
        r.push_back({"  peak memory added during it",
                     mb(peak - before) + " (resident before " + mb(before) + ")"});
    }
    // Undone, the cut text comes back for the next size's window to go.
    w.app->undo_action();
    QGuiApplication::clipboard()->clear();
}

bench::Registrar copy_100("clipboard: 100 MB", [](bench::Report& r) { clipboard_bench(r, 100); });
bench::Registrar copy_1g("clipboard: 1 GB", [](bench::Report& r) { clipboard_bench(r, 1024); });

}  // namespace
