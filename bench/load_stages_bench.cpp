// Where the time of opening a large file goes, stage by stage, offscreen: the reading, the UTF-8
// check (with the line breaks), the counts, the digest and the filling of the component (its
// line index with it) on the worker, then the switch of the document into the view. Beside them
// the machine's own read and line count of the file. SKERRIN_BENCH_LOAD_FILE names a file to
// use instead of 100 MB of generated source.
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/document/load_stream.h"
#include "core/document/text_digest.h"
#include "core/editor/text_stats.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "window.h"

namespace {

void load_stages_bench(bench::Report& r) {
    QTemporaryDir dir;
    std::string path;
    if (const char* given = std::getenv("SKERRIN_BENCH_LOAD_FILE")) {
        path = given;
    } else {
        path = dir.filePath("big.py").toStdString();
        std::ofstream out(path, std::ios::binary);
        const std::string text = bench::python_like_text(std::size_t(100) * 1024 * 1024);
        out.write(text.data(), std::streamsize(text.size()));
    }
    bench::Window w;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    const qint64 size = file.size();

    // Each stage timed on its own within one pass, block by block as the load goes.
    double read_ms = 0, count_ms = 0, digest_ms = 0, fill_ms = 0;
    const auto total = bench::Clock::now();
    std::unique_ptr<TextArea::Loader> loader = w.area().create_loader();
    auto at = bench::Clock::now();
    loader->start(size + size / 8);
    const double start_ms = bench::ms_since(at);
    text_digest::Builder digest;
    text_stats::PieceCounter counter;
    const load_stream::Result result = load_stream::read_text(
        [&](char* into, std::size_t room) -> std::int64_t {
            const auto t = bench::Clock::now();
            const qint64 got = file.read(into, qint64(room));
            read_ms += bench::ms_since(t);
            return got;
        },
        [&](std::string_view text) {
            auto t = bench::Clock::now();
            counter.add(text);
            count_ms += bench::ms_since(t);
            t = bench::Clock::now();
            digest.add(text);
            digest_ms += bench::ms_since(t);
            t = bench::Clock::now();
            loader->add(text);
            fill_ms += bench::ms_since(t);
            return true;
        });
    const double pass_ms = bench::ms_since(total) - start_ms;
    const double check_ms = pass_ms - read_ms - count_ms - digest_ms - fill_ms;
    at = bench::Clock::now();
    const TextArea::Document doc = loader->finish();
    w.area().show_document(doc, {});
    w.idle();
    const double switch_ms = bench::ms_since(at);
    const double all_ms = bench::ms_since(total);
    const bench::PhysicalReferences machine = bench::physical_references(path.c_str());

    char head[160];
    std::snprintf(head, sizeof head, "%lld MB, %lld lines, %s", size >> 20,
                  static_cast<long long>(w.area().line_count()),
                  result.outcome == load_stream::Outcome::done ? "read whole" : "NOT READ");
    r.push_back({"stages of a load of " + std::string(head), bench::format_ms(all_ms) + " in all"});
    const auto row = [&](const char* stage, double ms) {
        char share[64];
        std::snprintf(share, sizeof share, " (%.0f %%)", 100 * ms / all_ms);
        r.push_back({std::string("  ") + stage, bench::format_ms(ms) + share});
    };
    row("the document made, with its room", start_ms);
    row("reading the blocks", read_ms);
    row("UTF-8 check and line breaks", check_ms);
    row("counts of characters and words", count_ms);
    row("digest", digest_ms);
    row("filling the component, its line index with it", fill_ms);
    row("switching the document in, until idle", switch_ms);
    r.push_back(
        {"  the machine: a plain read | a line count",
         bench::format_ms(machine.read_ms) + " | " + bench::format_ms(machine.count_lines_ms)});
}

bench::Registrar stages("open: stages of a load", load_stages_bench);

}  // namespace
