// Peak resident memory from opening a large file, through 1,000 keystrokes spread through it,
// to saving it: each size in a process of its own, so that its peak (VmHWM) is that run's alone.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/skerrin.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "support/internals.h"
#include "window.h"

namespace {

// Lines of 40 characters, Python-like, with comments and Cyrillic, written in 1 MB blocks.
void write_document(const QString& path, qint64 bytes) {
    static const char* const lines[] = {
        "def handle(request, value=None):      \n", "    for item in items:  # walk them   \n",
        "        if item is None: return False \n", "    print('строка', value)  # вывод   \n",
        "class Reader(object):  pass           \n", "    x = compute_total(a, b) + 42      \n",
    };
    std::string block;
    // The block ends with the first whole line past 1 MiB, so repeated blocks join at a line
    // break. Only the last write is cut short, which makes the file exactly `bytes` long.
    for (std::size_t i = 0; block.size() < (1u << 20); ++i) block += lines[i % 6];
    std::ofstream out(path.toStdString(), std::ios::binary);
    for (qint64 left = bytes; left > 0;) {
        const auto n = static_cast<std::streamsize>(std::min<qint64>(left, qint64(block.size())));
        out.write(block.data(), n);
        left -= n;
    }
}

void memory_bench(bench::Report& r) {
    std::vector<qint64> sizes = {qint64(100) << 20};
    // SKERRIN_BENCH_GB=1 adds the 1 GB case (needs about 4 GB of free memory and disk).
    if (qEnvironmentVariableIntValue("SKERRIN_BENCH_GB") > 0) sizes.push_back(qint64(1) << 30);
    for (const qint64 size : sizes) {
        // Declared inside the loop, so each size's two files are deleted before the next size is
        // written.
        QTemporaryDir dir;
        const QString path = dir.filePath("big.py");
        write_document(path, size);
        QProcess child;
        // Error output goes straight to the terminal and stays out of the lines parsed below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--memory-child", path, dir.filePath("saved.py")});
        // -1 means no time limit: the large case may take longer than the default 30 seconds.
        child.waitForFinished(-1);
        const std::string label = size >= (qint64(1) << 30) ? "1 GB" : "100 MB";
        // The first '|' divides a line: "after opening | 800 ms; peak ..." becomes the row "100
        // MB: after opening" with the figure "800 ms; peak ...".
        for (const QByteArray& line : child.readAllStandardOutput().trimmed().split('\n'))
            r.push_back({label + ": " + line.left(line.indexOf('|')).trimmed().toStdString(),
                         line.mid(line.indexOf('|') + 1).trimmed().toStdString()});
    }
}

bench::Registrar memory("memory: open, 1000 keys spread through, save", memory_bench);

}  // namespace

// The child: prints one "label | figures" line per stage.
int memory_child(const char* path, const char* save_path) {
    // Declared before `app`, which holds a pointer to it, so it is destroyed after it.
    QMainWindow root;
    Skerrin::Setup setup;
    // A fixed theme keeps the run independent of the desktop's settings.
    setup.read_system_theme = [] { return std::string("dark"); };
    // Errors are printed instead of shown, since nobody is there to close a box, and to stderr
    // because the parent parses stdout.
    setup.prompts.error_box = [](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
    };
    auto app = std::make_unique<Skerrin>(&root, std::move(setup));
    root.show();
    (void)QTest::qWaitForWindowExposed(&root);
    app->text_area->widget()->setFocus();
    const auto idle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    idle();
    const double file_mb = double(QFile(path).size()) / (1 << 20);
    // Taken once the empty window has settled and before the file is opened, so the program's own
    // memory can be told apart from the document's.
    const double base_mb = bench::status_kb("VmHWM") / 1024.0;
    // The peak only grows during the process, so a later stage shows the highest figure so far,
    // while "now" can fall. With a 100 MB file, 60 MB before opening and a peak of 260 MB, it
    // prints 2.60 x the file and 2.00 x above. Callers work out `ms` before the call, which keeps
    // the reading of /proc out of the timing.
    const auto report = [&](const char* stage, double ms) {
        const double peak = bench::status_kb("VmHWM") / 1024.0;
        std::printf(
            "%s | %.0f ms; peak %.0f MB = %.2f x the file (%.2f x above the %.0f MB "
            "before opening); now %.0f MB\n",
            stage, ms, peak, peak / file_mb, (peak - base_mb) / file_mb, base_mb,
            bench::status_kb("VmRSS") / 1024.0);
        std::fflush(stdout);
    };
    auto start = bench::Clock::now();
    app->open_file_by_path(QString::fromLocal8Bit(path));
    SkerrinInternals::wait_for_work(*app);
    idle();
    report("after opening", bench::ms_since(start));

    TextArea& area = *app->text_area;
    QWidget* target = area.widget();
    start = bench::Clock::now();
    for (int i = 0; i < 1000; ++i) {
        // Dividing first gives an even step: a length of 104,857,600 gives 104,857 bytes a key.
        // Such an offset may fall inside a two-byte Cyrillic letter; going one position forward
        // and one back puts the caret on a character boundary. The length is read again for each
        // key, as the text grows.
        area.move_caret_and_show(
            area.position_before(area.position_after(area.length() / 1000 * i)));
        // Every seventh key is a space, so the typing forms short words; the rest run through the
        // alphabet, so that i = 28 types 'c' and i = 27 a space.
        const QString ch(QChar(i % 7 == 6 ? ' ' : QChar('a' + i % 26)));
        QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, ch, Qt::NoModifier);
        // Events are handled after each key, so repaints cannot be merged over several keys.
        idle();
    }
    report("after 1000 keys", bench::ms_since(start));

    // The save goes to a second path, leaving the source file as it was for the second opening
    // below.
    app->current_file = QString::fromLocal8Bit(save_path);
    start = bench::Clock::now();
    app->save_file();
    SkerrinInternals::wait_for_work(*app);
    idle();
    report("after saving", bench::ms_since(start));

    // Each command until the window has painted its result.
    const auto until_painted = [&](const char* stage, const std::function<void()>& command) {
        // Only the command and the paint are timed: `repaint` draws at once instead of queueing,
        // and the clock is read before `idle` handles whatever is left.
        const auto begin = bench::Clock::now();
        command();
        root.repaint();
        const double ms = bench::ms_since(begin);
        idle();
        report(stage, ms);
    };
    // The typing is one step per key here: the open is 1000 undos back.
    for (int i = 0; i < 1000; ++i) app->undo_action();
    idle();
    until_painted("undo of the open", [&] { app->undo_action(); });
    until_painted("redo of the open", [&] { app->redo_action(); });
    until_painted("New over it", [&] { app->new_file(); });
    until_painted("undo of the New", [&] { app->undo_action(); });
    // Undoing the New has brought the loaded document back, so the difference printed later is
    // what a second opening of the same file adds to it.
    const double before_again = bench::status_kb("VmRSS") / 1024.0;
    until_painted("the same file opened again", [&] {
        app->open_file_by_path(QString::fromLocal8Bit(path));
        SkerrinInternals::wait_for_work(*app);
    });
    std::printf("opened again | %.0f MB more resident\n",
                bench::status_kb("VmRSS") / 1024.0 - before_again);
    // Back before both opens, then an edit: neither loaded document can be reached any more.
    app->undo_action();
    for (int i = 0; i < 1000; ++i) app->undo_action();
    app->undo_action();
    idle();
    QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, "z", Qt::NoModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, "z", Qt::NoModifier);
    idle();
    QTest::qWait(1000);  // documents are freed on threads of their own
    std::printf("undone before both opens, one key typed | %.0f MB resident, text %lld bytes\n",
                bench::status_kb("VmRSS") / 1024.0, static_cast<long long>(area.length()));
    return 0;
}
