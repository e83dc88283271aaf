// Drives the real Skerrin offscreen: keystrokes on small and huge documents, opening, saving,
// statistics, palette changes and jumps through the document.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/skerrin.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "support/internals.h"
#include "window.h"

namespace {

// Both clocks start just before the press, so painted includes handled, and the gap between them
// is what the event loop still had to do.
struct Typing {
    bench::Summary handled;  // press and release delivered: the edit and every refresh it runs
    bench::Summary painted;  // and then until the window is idle again, painting included
};

// One typed character and its release. Words of six letters and Enter after 39 characters, so
// the typed lines are like the document's.
Typing keystrokes(bench::Window& w, int count) {
    // Samples are kept per key and summarised only at the end. The typed text stays in the
    // document, so a later call goes on from the caret this one left.
    std::vector<double> handled, painted;
    QWidget* target = w.area().widget();
    for (int i = 0; i < count; ++i) {
        // Keys 0 to 38 are characters and key 39 is Enter, so a run of 400 holds ten Enters and
        // the warm-up of 30 holds none.
        const bool enter = i % 40 == 39;
        const Qt::Key key = enter ? Qt::Key_Return : Qt::Key_unknown;
        // With i from 0 to 5 this gives a to f, i = 6 a space, and i = 7 an h, since the letter
        // follows i and not the place in the word.
        const QString ch =
            enter ? QStringLiteral("\r") : QString(QChar(i % 7 == 6 ? ' ' : QChar('a' + i % 26)));
        const auto start = bench::Clock::now();
        QTest::sendKeyEvent(QTest::KeyAction::Press, target, key, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Release, target, key, ch, Qt::NoModifier);
        // Taken before idle(), because events are delivered synchronously: the handlers have run
        // by now, while a repaint they merely queued has not.
        handled.push_back(bench::ms_since(start));
        w.idle();
        painted.push_back(bench::ms_since(start));
    }
    return {bench::summarise(handled), bench::summarise(painted)};
}

// One key press and release of `key`, until the window is idle again.
bench::Summary key_presses(bench::Window& w, Qt::Key key, int count,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The caret is not put back between samples, so a moving key such as Left starts each time
    // where the previous press ended.
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const auto start = bench::Clock::now();
        QTest::keyClick(w.area().widget(), key, modifiers);
        w.idle();
        samples.push_back(bench::ms_since(start));
    }
    return bench::summarise(samples);
}

// A key typed (not timed), then Ctrl+Z taking it back, until the window is idle.
bench::Summary undo_typed(bench::Window& w, int count) {
    std::vector<double> samples;
    QWidget* target = w.area().widget();
    for (int i = 0; i < count; ++i) {
        QTest::sendKeyEvent(QTest::KeyAction::Click, target, Qt::Key_unknown, QStringLiteral("u"),
                            Qt::NoModifier);
        // The typed key's own painting is finished before the clock starts; otherwise it would be
        // charged to the undo.
        w.idle();
        const auto start = bench::Clock::now();
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        w.idle();
        samples.push_back(bench::ms_since(start));
    }
    return bench::summarise(samples);
}

// summarise() takes p99 from index n * 99 / 100 of the sorted samples. With 400 samples that is
// index 396, the fourth largest, but with 100 or fewer it is the last one, so p99 and max are then
// the same figure.
std::string figures(const bench::Summary& s) {
    return bench::format_ms(s.median) + " median, " + bench::format_ms(s.p99) + " p99, " +
           bench::format_ms(s.max) + " max";
}

// Runs the same keys on a small and a huge document. The middle-of-document figures outlive each
// window in `small` and `big`, so that the last row can compare them.
void keystroke_bench(bench::Report& r) {
    Typing small, big;
    for (std::size_t bytes : {std::size_t(10) * 1024, std::size_t(100) * 1024 * 1024}) {
        bench::Window w;
        const std::string doc = bench::python_like_text(bytes);
        w.area().add_text(doc);
        w.app->update_status_bar();
        // In the middle of the document, then at its end.
        w.area().move_caret_and_show(w.area().line_start(w.area().line_count() / 2) + 10);
        w.area().scroll_to_caret();
        w.idle();
        // The result is dropped: costs paid only by the first keys after the jump stay out of the
        // 400 that count.
        keystrokes(w, 30);  // warm-up
        const Typing middle = keystrokes(w, 400);
        w.area().move_caret_and_show(w.area().length());
        w.area().scroll_to_caret();
        w.idle();
        const Typing end = keystrokes(w, 200);
        const std::string label = bytes < 1024 * 1024 ? "10 KB" : "100 MB";
        r.push_back({"typed key on " + label + ", middle", figures(middle.handled)});
        r.push_back({"  ... until painted", figures(middle.painted)});
        r.push_back({"typed key on " + label + ", end", figures(end.handled)});
        r.push_back({"  ... until painted", figures(end.painted)});
        // These rows follow the typing at the end and share its window. The undo row therefore
        // types where a hundred Left presses have left the caret, not at the very end.
        r.push_back(
            {"Left arrow at the end of " + label, figures(key_presses(w, Qt::Key_Left, 100))});
        r.push_back({"undo of a typed key on " + label, figures(undo_typed(w, 100))});
        r.push_back({"Control+B (no command) on " + label,
                     figures(key_presses(w, Qt::Key_B, 100, Qt::ControlModifier))});
        (bytes < 1024 * 1024 ? small : big) = middle;
    }
    // Medians are compared, so one slow key cannot tip the ratio. If the small document takes
    // 0.050 ms and the big one 0.060 ms, it prints 1.20 x; a value near 1 means the cost of a key
    // hardly depends on the size.
    char ratio[64];
    std::snprintf(ratio, sizeof ratio, "%.2f x handled, %.2f x painted",
                  big.handled.median / small.handled.median,
                  big.painted.median / small.painted.median);
    r.push_back({"100 MB / 10 KB median, middle", ratio});
}

// The file is written once and read by two child processes, then by this one. The steps on the
// window opened here build on each other, and the save comes late because it needs an edited
// document and a new path.
void big_document_bench(bench::Report& r) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.py");
    {
        // The inner block closes the stream, which flushes the file, and frees the 100 MB string
        // before a child starts reading.
        std::ofstream out(path.toStdString(), std::ios::binary);
        const std::string doc = bench::python_like_text(std::size_t(100) * 1024 * 1024);
        out.write(doc.data(), std::streamsize(doc.size()));
    }
    // Opening is measured in a process of its own so its peak memory is the load's alone.
    QProcess child;
    // Starts this same executable again with a flag and the path, and waits at most two minutes.
    // The rows are built from its standard output, so the wording printed by the child and the
    // splitting here must change together.
    child.start(QCoreApplication::applicationFilePath(), {"--load-child", path});
    child.waitForFinished(120000);
    const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\n');
    // The first line is used whole as the figure, bar included. value(0) yields an empty string
    // rather than failing if there is no such line.
    r.push_back({"open 100 MB until idle | peak RSS", out.value(0).toStdString()});
    if (out.size() > 1) {
        const QString line = out[1].trimmed();
        // Cut at the first " | " only: the text before it names the row, and adding 3 skips the
        // separator itself.
        const qsizetype bar = line.indexOf(QStringLiteral(" | "));
        r.push_back({"  " + line.left(bar).toStdString(), line.mid(bar + 3).toStdString()});
    }

    // The first keys after an open are where the component would grow its buffers.
    QProcess typing;
    typing.start(QCoreApplication::applicationFilePath(), {"--open-and-type-child", path});
    typing.waitForFinished(120000);
    for (const QString& row : QString::fromUtf8(typing.readAllStandardOutput()).split('\n')) {
        const qsizetype bar = row.indexOf('|');
        // Drops the empty piece after the final line break, and lines with no bar or nothing
        // before it.
        if (bar > 0)
            r.push_back(
                {row.left(bar).trimmed().toStdString(), row.mid(bar + 1).trimmed().toStdString()});
    }

    bench::Window w;
    w.app->open_file_by_path(path);
    SkerrinInternals::wait_for_work(*w.app);
    w.idle();
    auto start = bench::Clock::now();
    w.app->show_statistics();
    r.push_back({"statistics on 100 MB", bench::format_ms(bench::ms_since(start))});

    std::vector<double> themes;
    for (int i = 0; i < 6; ++i) {
        start = bench::Clock::now();
        // Starts with light and alternates, so every call after the first asks for the other
        // palette. The six rounds end on dark.
        w.app->set_theme_mode(i % 2 ? "dark" : "light");
        w.idle();
        themes.push_back(bench::ms_since(start));
    }
    r.push_back({"palette change on 100 MB until idle", figures(bench::summarise(themes))});

    std::vector<double> jumps;
    // The fixed seed repeats the same jumps from run to run, so their figures can be compared.
    std::mt19937 rng(7);
    const Pos lines = w.area().line_count();
    for (int i = 0; i < 50; ++i) {
        start = bench::Clock::now();
        w.area().set_first_visible_line(std::uniform_int_distribution<Pos>(0, lines - 1)(rng));
        w.idle();
        jumps.push_back(bench::ms_since(start));
    }
    r.push_back({"jump to a random place of 100 MB, painted", figures(bench::summarise(jumps))});

    w.area().insert_text(w.area().length() / 2, "x");
    // Redirects the save to a new name in the temporary directory, so that the opened file stays
    // as it was.
    w.app->current_file = dir.filePath("saved.py");
    // From here the peak is the save's: writing 5 to clear_refs resets VmHWM to the current RSS.
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    // The stream buffers the "5", so a refused write may show only on closing. Hence fail() is
    // asked after close(), and it also catches a file that could not be opened.
    clear_refs.close();
    const bool peak_reset = !clear_refs.fail();
    const long resident = bench::status_kb("VmRSS");
    start = bench::Clock::now();
    w.app->save_file();
    SkerrinInternals::wait_for_work(*w.app);
    const double save_ms = bench::ms_since(start);
    // Stays empty if the peak could not be reset, since VmHWM would then still hold the peak of
    // earlier steps. Otherwise a rise of 102400 kB prints as +100 MB.
    char save_peak[96] = "";
    if (peak_reset)
        std::snprintf(save_peak, sizeof save_peak, ", peak RSS %+.0f MB over before the save",
                      (bench::status_kb("VmHWM") - resident) / 1024.0);
    r.push_back({"save 100 MB", bench::format_ms(save_ms) + save_peak});
    start = bench::Clock::now();
    // Storing into a volatile keeps the result in use, and the cast quiets the warning about an
    // unused variable.
    volatile bool same = SkerrinInternals::document_is_saved(*w.app);
    (void)same;
    r.push_back({"exit guard comparison on 100 MB", bench::format_ms(bench::ms_since(start))});
}

// These objects are constructed during static initialisation, which is how the benchmarks get on
// the list without being called by name.
bench::Registrar keys("editor: keystrokes", keystroke_bench);
bench::Registrar big("editor: 100 MB document", big_document_bench);

}  // namespace

// The child process of the typing-after-open benchmark: opens one file, types 50 keys at the
// caret (the end of the document), and reports each key until painted and the peak memory from
// the open to the last key.
int open_and_type_child(const char* path) {
    bench::Window w;
    // Read once the window exists, so the growth reported below leaves out the cost of the empty
    // editor.
    const long before = bench::status_kb("VmHWM");
    w.app->open_file_by_path(QString::fromLocal8Bit(path));
    SkerrinInternals::wait_for_work(*w.app);
    w.idle();
    QWidget* target = w.area().widget();
    std::vector<double> keys;
    for (int i = 0; i < 50; ++i) {
        const QString ch(QChar(i % 7 == 6 ? ' ' : QChar('a' + i % 26)));
        const auto start = bench::Clock::now();
        QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, ch, Qt::NoModifier);
        w.idle();
        keys.push_back(bench::ms_since(start));
    }
    // The iterator's distance from begin() gives the key's number, counted from 1. summarise()
    // sorts its own copy, so `keys` stays in typing order for this and for the list of each key.
    const auto worst = std::max_element(keys.begin(), keys.end());
    std::string each;
    for (double ms : keys) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%.2f", each.empty() ? "" : " ", ms);
        each += buf;
    }
    const double size_mb = double(QFile(path).size()) / (1024 * 1024);
    // The parent cuts each of these lines at its first bar, so a row's name must not contain one.
    std::printf(
        "first 50 keys after opening 100 MB, painted | %.3f ms max (key %d), %.3f ms "
        "median\n",
        *worst, int(worst - keys.begin()) + 1, bench::summarise(keys).median);
    std::printf("  ... each key, ms | %s\n", each.c_str());
    // The growth in kB is divided by 1024 and then by the file's size in MB: 256000 kB on a 100 MB
    // file gives 2.50 x.
    std::printf("  ... peak RSS from the open to the 50th key | %.0f MB (%.2f x the file)\n",
                bench::status_kb("VmHWM") / 1024.0,
                (bench::status_kb("VmHWM") - before) / 1024.0 / size_mb);
    return 0;
}

// The child process of the open benchmark: opens one file and reports time and peak memory.
int load_child(const char* path) {
    bench::Window w;
    const long before = bench::status_kb("VmHWM");
    // The clock starts after the window is built and stops once it is idle, so loading and first
    // painting count but starting the editor does not.
    const auto start = bench::Clock::now();
    w.app->open_file_by_path(QString::fromLocal8Bit(path));
    SkerrinInternals::wait_for_work(*w.app);
    w.idle();
    const double ms = bench::ms_since(start);
    const double size_mb = double(QFile(path).size()) / (1024 * 1024);
    std::printf("%s | peak RSS %.0f MB (%.2f x the file; %.0f MB before opening)\n",
                bench::format_ms(ms).c_str(), bench::status_kb("VmHWM") / 1024.0,
                (bench::status_kb("VmHWM") - before) / 1024.0 / size_mb, before / 1024.0);
    // Called only after the peak has been read and printed, so whatever memory this measurement
    // takes cannot enter the open's figure.
    const bench::PhysicalReferences machine = bench::physical_references(path);
    std::printf(
        "  the machine on the same file: read %s, line count %s | open = %.1f x the read, "
        "%.1f x the line count\n",
        bench::format_ms(machine.read_ms).c_str(), bench::format_ms(machine.count_lines_ms).c_str(),
        ms / machine.read_ms, ms / machine.count_lines_ms);
    return 0;
}
