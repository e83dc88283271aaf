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
#include <memory>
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

void replace_all_bench(bench::Report& r) {
    bench::Window w;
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
    w.area().add_text(doc);
    const std::size_t size = doc.size();
    doc = {};
    w.area().move_caret_and_show(0);
    w.idle();
    FindDialog* d = SkerrinInternals::open_find_dialog(*w.app);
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
    const auto start = bench::Clock::now();
    w.on_box = [&](const QString& text) {
        box_ms = bench::ms_since(start);
        box_text = text;
    };
    button(*d, "Заменить всё")->click();
    const double returned = bench::ms_since(start);
    w.idle();
    const double painted = bench::ms_since(start);
    char row[200];
    std::snprintf(row, sizeof row, "%s until the box, %s painted; %d deletion, %d insertion",
                  bench::format_ms(box_ms).c_str(), bench::format_ms(painted).c_str(), deletions,
                  insertions);
    r.push_back({"replace all, 1,000,000 matches in " + std::to_string(size >> 20) + " MiB", row});
    r.push_back({"  box text", box_text.toStdString()});
    (void)returned;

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
    r.push_back({"first 30 keys typed after it", figures(bench::summarise(keys))});

    // The engine alone on the same text, without the editing area's two edits.
    std::string text = w.area().text();
    const auto engine = bench::Clock::now();
    const auto replaced = matching::replace_all({text, {}}, matching::Needle("dog"), "cat");
    r.push_back({"  the engine alone (building the new text)",
                 bench::format_ms(bench::ms_since(engine)) + ", " + std::to_string(replaced.count) +
                     " matches"});
}

bench::Registrar find("search: find next", find_bench);
bench::Registrar replace("search: replace all", replace_all_bench);

}  // namespace
