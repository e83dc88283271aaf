// The save of a large document, both ways: a new file that replaces the old one, and the file
// written in place (it has a second name), which first writes a complete copy and syncs it.
// Each includes the syncs, so the disk's speed is in the figure.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "editor/scintilla.h"
#include "harness.h"
#include "support/internals.h"
#include "window.h"

namespace {

std::string timed_save(bench::Window& w) {
    const auto start = bench::Clock::now();
    w.app->save_file();
    SkerrinInternals::wait_for_work(*w.app);
    const double ms = bench::ms_since(start);
    return bench::format_ms(ms) +
           (SkerrinInternals::document_is_saved(*w.app) ? "" : " (the save failed)");
}

void save_bench(bench::Report& r) {
    for (const std::size_t mb : {std::size_t(100), std::size_t(1000)}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.py");
        bench::Window w;
        w.area().add_text(bench::python_like_text(mb << 20));
        w.app->current_file = path;
        const std::string size = std::to_string(mb) + " MB";
        r.push_back({"save " + size + ", new file", timed_save(w)});
        w.area().insert_text(0, "x");
        r.push_back({"save " + size + ", replacing the old file", timed_save(w)});
        ::link(QFile::encodeName(path).constData(),
               QFile::encodeName(dir.filePath("other.py")).constData());
        w.area().insert_text(0, "x");
        r.push_back({"save " + size + ", in place (a second name)", timed_save(w)});
    }
}

bench::Registrar save("save: 100 MB and 1000 MB, replacing and in place", save_bench);

}  // namespace
