// The find and replace dialog on 100 MB, through its buttons, offscreen: find next whose only
// match is at the end, and replace all of a word with a million matches.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/skerrin.h"
#include "core/search/matching.h"
#include "editor/scintilla.h"
#include "harness.h"
#include "search/find_dialog.h"
#include "support/internals.h"
#include "window.h"

namespace {

QPushButton* button(FindDialog& d, const char* caption) {
    for (auto* b : d.btn_frame->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption)) return b;
    return nullptr;
}

std::string figures(const bench::Summary& s) {
    return bench::format_ms(s.median) + " median, " + bench::format_ms(s.max) + " max";
}

void find_bench(bench::Report& r) {
    bench::Window w;
    std::string doc = bench::python_like_text(std::size_t(100) * 1024 * 1024 - 7);
    doc += "\nNeedle";
    w.area().add_text(doc);
    doc = {};
    w.area().move_caret_and_show(0);
    w.idle();
    FindDialog* d = SkerrinInternals::open_find_dialog(*w.app);
    w.idle();
    struct Case {
        const char* label;
        const char* search;
    };
    // A word, then one whose first letter is Cyrillic and so begins a candidate at every other
    // byte of the Cyrillic lines, then one that begins none. The last two follow the selected
    // last word: they search from the end, wrap, and scan the whole document.
    const Case cases[] = {{"only match at the end", "needle"},
                          {"Cyrillic first letter, no match", "строкаX"},
                          {"no match: the whole document and the box", "zzqx"}};
    for (const Case& c : cases) {
        d->find_entry->setText(QString::fromUtf8(c.search));
        std::vector<double> samples;
        for (int i = 0; i < 7; ++i) {
            const auto start = bench::Clock::now();
            button(*d, "Найти")->click();
            w.idle();
            samples.push_back(bench::ms_since(start));
        }
        r.push_back({std::string("find next on 100 MB, ") + c.label + ", until painted",
                     figures(bench::summarise(samples))});
        if (c.search == cases[0].search && w.area().find_mark().end != w.area().length())
            r.push_back({"  ERROR", "the mark is not on the last word"});
    }
}

std::string mb(long kb) {
    return std::to_string(kb / 1024) + " MB";
}

// One replace all of "cat" by "dog" on `doc` through the button, with matches less than
// `join_gap` bytes apart replaced in one edit: its time, its memory beside the document, its
// edits, and whether one undo takes it back.
// (SKERRIN_BENCH_NO_READER=1: with no screen reader listening.)
void replace_all_case(bench::Report& r, const std::string& label, std::string doc,
                      std::optional<std::size_t> join_gap, bool keys_after) {
    bench::Window w;
    // A screen reader listens, as the editing area's edits then cost the most; told once the
    // program watches for it.
    if (!std::getenv("SKERRIN_BENCH_NO_READER")) QAccessible::setActive(true);
    w.area().add_text(doc);
    const std::size_t size = doc.size();
    const std::uint64_t original = std::hash<std::string>{}(doc);
    doc = {};
    w.area().move_caret_and_show(0);
    w.idle();
    FindDialog* d = SkerrinInternals::open_find_dialog(*w.app);
    if (join_gap) d->replace_join_gap = *join_gap;
    w.idle();
    d->find_entry->setText(QStringLiteral("cat"));
    d->replace_entry->setText(QStringLiteral("dog"));

    int deletions = 0, insertions = 0;
    auto deleted = w.area().on_before_delete;
    auto inserted = w.area().on_before_insert;
    w.area().on_before_delete = [&](Pos p, Pos n) { ++deletions, deleted(p, n); };
    w.area().on_before_insert = [&](Pos p, Pos n) { ++insertions, inserted(p, n); };
    double box_ms = 0;
    QString box_text;
    const long before = bench::status_kb("VmRSS");
    bench::reset_peak();
    const auto start = bench::Clock::now();
    w.on_box = [&](const QString& text) {
        box_ms = bench::ms_since(start);
        box_text = text;
    };
    button(*d, "Заменить всё")->click();
    w.idle();
    const double painted = bench::ms_since(start);
    const long after = bench::status_kb("VmRSS"), peak = bench::status_kb("VmHWM");
    w.area().on_before_delete = deleted;
    w.area().on_before_insert = inserted;
    char row[300];
    std::snprintf(row, sizeof row, "%s until the box, %s painted; %d deletions, %d insertions",
                  bench::format_ms(box_ms).c_str(), bench::format_ms(painted).c_str(), deletions,
                  insertions);
    const std::string name = "replace all, " + label + " in " + std::to_string(size >> 20) +
                             " MiB, matches joined under " + std::to_string(d->replace_join_gap) +
                             " bytes";
    r.push_back({name, row});
    r.push_back({"  box text", box_text.toStdString()});
    r.push_back(
        {"  resident before | after | peak during (extra over before)",
         mb(before) + " | " + mb(after) + " | " + mb(peak) + " (+" + mb(peak - before) + ")"});

    const auto undo_start = bench::Clock::now();
    w.area().undo();
    w.idle();
    const double undo_ms = bench::ms_since(undo_start);
    const bool back = std::hash<std::string>{}(w.area().text()) == original;
    r.push_back({"  one undo", bench::format_ms(undo_ms) +
                                   (back ? ", the old text back" : ", ERROR: not the old text")});
    w.area().redo();
    w.idle();
    if (keys_after) {
        // The first keys typed after it: no stall while the buffer grows.
        std::vector<double> keys;
        w.area().move_caret_and_show(w.area().length() / 2);
        w.idle();
        for (int i = 0; i < 30; ++i) {
            const auto k = bench::Clock::now();
            QTest::sendKeyEvent(QTest::KeyAction::Click, w.area().widget(), Qt::Key_unknown,
                                QStringLiteral("k"), Qt::NoModifier);
            w.idle();
            keys.push_back(bench::ms_since(k));
        }
        r.push_back({"  first 30 keys typed after it", figures(bench::summarise(keys))});
    }
}

// SKERRIN_BENCH_JOIN_GAPS="0 64 4096" compares ways of joining matches into edits; by default
// the dialog's own.
std::vector<std::optional<std::size_t>> join_gaps() {
    std::vector<std::optional<std::size_t>> gaps;
    if (const char* list = std::getenv("SKERRIN_BENCH_JOIN_GAPS")) {
        std::istringstream in(list);
        for (std::size_t g; in >> g;) gaps.push_back(g);
    }
    if (gaps.empty()) gaps.push_back(std::nullopt);
    return gaps;
}

void replace_all_bench(bench::Report& r) {
    // A million lines of 104 bytes (99 MiB), each with the word once, in varied case.
    std::string doc;
    doc.reserve(104'000'000);
    static const char* const words[] = {"cat", "Cat", "CAT"};
    for (int i = 0; i < 1'000'000; ++i) {
        const std::size_t before = doc.size();
        doc += "    value = compute(item, ";
        doc += words[i % 3];
        doc += ")  # строка про кошку, walk them all  ";
        doc.append(104 - 1 - (doc.size() - before), ' ');
        doc += '\n';
    }
    // The engine alone on the same text, building the whole new text.
    const auto engine = bench::Clock::now();
    const auto replaced = matching::replace_all({doc, {}}, matching::Needle("cat"), "dog");
    r.push_back({"replace all: the engine alone (building the whole new text)",
                 bench::format_ms(bench::ms_since(engine)) + ", " + std::to_string(replaced.count) +
                     " matches"});
    for (const auto& gap : join_gaps()) replace_all_case(r, "1,000,000 matches", doc, gap, true);
}

void replace_all_line_bench(bench::Report& r) {
    // One line of 20 MB with a match every 100 bytes.
    std::string line;
    line.reserve(20'000'000);
    while (line.size() + 100 <= 20'000'000) {
        line += "value = compute(item, cat) + ";
        line.append(100 - 29, 'x');
    }
    for (const auto& gap : join_gaps())
        replace_all_case(r, "a single line of 20 MB, 200,000 matches", line, gap, false);
}

bench::Registrar find("search: find next", find_bench);
bench::Registrar replace("search: replace all", replace_all_bench);
bench::Registrar replace_line("search: replace all on a long line", replace_all_line_bench);

}  // namespace
