// New and Open show documents of their own; undo and redo must still walk one linear history of
// whole texts, exactly as if New and Open had replaced the text as one edit each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <random>
#include <sstream>

#include "core/appearance/highlight_scan.h"
#include "core/document/text_digest.h"
#include "core/editor/text_stats.h"
#include "document/document_history.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

QString counts_of(const std::string& text) {
    const auto totals = text_stats::count_document(text);
    return QStringLiteral("Слов: %1 | Символов: %2").arg(totals.words).arg(totals.characters);
}

// The plain model: one list of whole texts and a place in it; New and Open are edits like any
// other, replacing the whole text, and change no step when both texts are empty (nothing is
// removed or inserted then).
struct Model {
    std::vector<std::string> texts{""};
    std::size_t at = 0;
    std::optional<QString> file;
    QString title = "Skerrin";
    std::string saved;
    std::map<QString, std::string> files;

    const std::string& text() const { return texts[at]; }
    void edit(std::string next) {
        texts.resize(at + 1);
        texts.push_back(std::move(next));
        ++at;
    }
    void replace_whole(std::string next) {
        if (text().empty() && next.empty()) return;
        edit(std::move(next));
    }
};

// Character boundaries of a UTF-8 text, its end included.
std::vector<std::size_t> boundaries(const std::string& text) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            out.push_back(i);
    return out;
}

enum class Action { type, backspace, paste, cut, new_file, open, open_bad, save, undo, redo };

const char* name_of(Action a) {
    switch (a) {
        case Action::type:
            return "type";
        case Action::backspace:
            return "backspace";
        case Action::paste:
            return "paste";
        case Action::cut:
            return "cut";
        case Action::new_file:
            return "new";
        case Action::open:
            return "open";
        case Action::open_bad:
            return "open a bad file";
        case Action::save:
            return "save";
        case Action::undo:
            return "undo";
        case Action::redo:
            return "redo";
    }
    return "";
}

// Random scripts of typing, clipboard edits, New, Open (of good and bad files), Save, undo and
// redo; after every step the text, the path, the title, the exit guard's answer and the status
// counts must be the model's.
TEST(DocumentHistory, RandomScriptsWalkOneLinearHistoryOfWholeTexts) {
    const std::vector<std::string> pieces = {"a", "b", " ", "ж", "слово", "if", "\n", "#"};
    const std::vector<Action> weighted = {
        Action::type, Action::type,     Action::type, Action::backspace, Action::paste,
        Action::cut,  Action::new_file, Action::open, Action::open,      Action::open_bad,
        Action::save, Action::undo,     Action::undo, Action::undo,      Action::redo,
        Action::redo, Action::redo};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        QTemporaryDir dir;
        Model model;
        const std::vector<QString> paths = {dir.filePath("empty.py"), dir.filePath("small.py"),
                                            dir.filePath("other.txt")};
        model.files[paths[0]] = "";
        model.files[paths[1]] = "if x:\n    pass  # конец\n";
        model.files[paths[2]] = random_text(rng, pieces, 30);
        for (const auto& [path, bytes] : model.files) write_bytes(path, bytes);
        const QString bad = dir.filePath("bad.txt");
        write_bytes(bad, "good start \xFF\xFE");

        EditorFixture f;
        DocumentHistory& history = SkerrinInternals::history(f.app());
        std::ostringstream script;
        for (int step = 0; step < 60; ++step) {
            const Action action =
                weighted[std::size_t(random_int(rng, 0, int(weighted.size()) - 1))];
            script << name_of(action) << ' ';
            SCOPED_TRACE("script: " + script.str());
            TextArea& area = f.area();
            const auto places = boundaries(model.text());
            const auto place = [&] {
                return places[std::size_t(random_int(rng, 0, int(places.size()) - 1))];
            };
            switch (action) {
                case Action::type: {
                    const std::size_t at = place();
                    const std::string typed = random_text(rng, pieces, random_int(rng, 1, 3));
                    area.move_caret_keeping_view(Pos(at));
                    // A step of its own: the component runs adjacent insertions together.
                    area.begin_undo_group();
                    area.end_undo_group();
                    f.type(QString::fromStdString(typed));
                    std::string next = model.text();
                    next.insert(at, typed);
                    model.edit(next);
                    break;
                }
                case Action::backspace: {
                    const std::size_t at = place();
                    area.move_caret_keeping_view(Pos(at));
                    area.begin_undo_group();
                    area.end_undo_group();
                    f.key(Qt::Key_Backspace);
                    if (at > 0) {
                        std::size_t from = at - 1;
                        while (from > 0 &&
                               (static_cast<unsigned char>(model.text()[from]) & 0xC0) == 0x80)
                            --from;
                        std::string next = model.text();
                        next.erase(from, at - from);
                        model.edit(next);
                    }
                    break;
                }
                case Action::paste: {
                    const std::size_t at = place();
                    const std::string text = random_text(rng, pieces, random_int(rng, 1, 4));
                    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
                    area.move_caret_keeping_view(Pos(at));
                    f.app().paste_text();
                    std::string next = model.text();
                    next.insert(at, text);
                    model.edit(next);
                    break;
                }
                case Action::cut: {
                    std::size_t a = place(), b = place();
                    if (a > b) std::swap(a, b);
                    area.select_keeping_view(Pos(a), Pos(b));
                    f.app().cut_text();
                    if (a < b) {
                        std::string next = model.text();
                        next.erase(a, b - a);
                        model.edit(next);
                    }
                    break;
                }
                case Action::new_file:
                    f.app().new_file();
                    model.replace_whole("");
                    model.file.reset();
                    model.title = "Skerrin - Новый файл";
                    model.saved.clear();
                    break;
                case Action::open: {
                    const QString& path = paths[std::size_t(random_int(rng, 0, 2))];
                    f.app().open_file_by_path(path);
                    f.finish_work();
                    model.replace_whole(model.files[path]);
                    model.file = path;
                    model.title = "Skerrin - " + QFileInfo(path).fileName();
                    model.saved = model.files[path];
                    break;
                }
                case Action::open_bad:
                    f.app().open_file_by_path(bad);
                    f.finish_work();
                    break;
                case Action::save:
                    if (!model.file) break;  // Save As would ask for a path
                    f.app().save_file();
                    f.finish_work();
                    model.saved = model.text();
                    model.files[*model.file] = model.text();
                    break;
                case Action::undo:
                    f.app().undo_action();
                    if (model.at > 0) --model.at;
                    break;
                case Action::redo:
                    f.app().redo_action();
                    if (model.at + 1 < model.texts.size()) ++model.at;
                    break;
            }
            ASSERT_EQ(area.text(), model.text());
            ASSERT_EQ(f.app().current_file, model.file);
            ASSERT_EQ(f.window().windowTitle(), model.title);
            ASSERT_EQ(SkerrinInternals::document_is_saved(f.app()), model.text() == model.saved);
            ASSERT_EQ(history.can_undo(), model.at > 0);
            ASSERT_EQ(history.can_redo(), model.at + 1 < model.texts.size());
            f.app().update_status_bar();
            ASSERT_TRUE(f.status().endsWith(counts_of(model.text()))) << f.status().toStdString();
        }
        // Only what a step can reach is held: one document per New or Open still ahead or
        // behind, none for the steps the last edit cut off.
        EXPECT_LE(history.size(), model.texts.size());
    }
}

// What is shown after a switch is the document's own: its marks, its colours, its caret and view.
TEST(DocumentHistory, ADocumentComesBackWithItsMarksCaretAndView) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    std::string long_file;
    for (int i = 0; i < 400; ++i) long_file += "x = " + std::to_string(i) + "\n";
    write_bytes(path, long_file);
    EditorFixture f;
    f.type("if word # note\nplain");
    f.area().set_find_mark(3, 7);
    f.area().select_keeping_view(1, 2);
    f.app().apply_highlighting();
    ASSERT_EQ(f.area().mark_at(0), highlight_scan::style_keyword);
    f.app().open_file_by_path(path);
    f.finish_work();
    EXPECT_EQ(f.area().find_mark().end, 0) << "the mark of the document left shows";
    EXPECT_EQ(f.area().mark_at(0), 0);
    f.area().set_first_visible_line(100);
    f.area().move_caret_keeping_view(f.area().line_start(120));
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "if word # note\nplain");
    EXPECT_EQ(f.area().find_mark().begin, 3);
    EXPECT_EQ(f.area().find_mark().end, 7);
    EXPECT_EQ(f.area().mark_at(0), highlight_scan::style_keyword);
    EXPECT_EQ(f.area().mark_at(10), highlight_scan::style_comment);
    EXPECT_EQ(f.area().selection_start(), 1);
    EXPECT_EQ(f.area().selection_end(), 2);
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 2 | Слов: 5 | Символов: 20");
    f.app().redo_action();
    EXPECT_EQ(f.area().first_visible_line(), 100);
    EXPECT_EQ(f.area().caret(), f.area().line_start(120));
    EXPECT_EQ(f.status(), "Стр: 121 | Кол: 0 | Слов: 1200 | Символов: " +
                              QString::number(text_stats::count_document(long_file).characters));
}

// A document no step can reach is given back at once: after undoing an open and typing, the
// history holds the document typed in alone.
TEST(DocumentHistory, AnEditReleasesTheDocumentsAhead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "loaded");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.app().new_file();
    f.app().undo_action();
    f.app().undo_action();
    DocumentHistory& history = SkerrinInternals::history(f.app());
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history.shown(), 0u);
    f.type("x");
    EXPECT_EQ(history.size(), 1u);
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(f.area().text(), "x");
}

// The load's document is filled outside the view: the view keeps showing every line of the
// document shown meanwhile (asking the view itself for a document resets its line map).
TEST(DocumentHistory, MakingADocumentLeavesTheViewOfTheOneShown) {
    EditorFixture f;
    for (int i = 0; i < 200; ++i) f.area().add_text("line\n");
    f.area().set_first_visible_line(20);
    const TextArea::Document made = f.area().create_document();
    {
        const auto loader = f.area().create_loader();
        ASSERT_TRUE(loader->start(1024));
        ASSERT_TRUE(loader->add("abc"));
    }
    f.area().release(made);
    f.settle();
    EXPECT_EQ(f.area().first_visible_line(), 20);
    EXPECT_EQ(f.area().visible_from_doc_line(40), 40);
    EXPECT_EQ(f.area().doc_line_from_visible(45), 45);
}

}  // namespace

namespace {

// The theme check is an ordinary timer: when it fires while a long open runs, it recolours the
// window and nothing else. The document shown stays as it was until the loaded one replaces it
// whole, and undo still leads back to it.
TEST(DocumentHistory, TheThemeCheckFiringMidLoadChangesOnlyThePalette) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    std::string text;
    while (text.size() < (std::size_t(6) << 20)) text += "if x:  # ж\n";
    write_bytes(path, text);
    EditorFixture f;
    f.type("before");
    const QString editor_back = f.app().bg_main;
    ASSERT_EQ(f.app().current_applied_theme, "dark");
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    QTimer* timer = SkerrinInternals::theme_timer(f.app());
    int steps = 0;
    bool fired = false;
    std::string shown_meanwhile;
    QString title_meanwhile;
    f.prompts.progress_step = [&](int, bool) {
        if (++steps == 2) {
            f.system_theme = "light";
            timer->start(0);
            // The events of the progress dialog, the timer's among them.
            for (int i = 0; i < 5 && !fired; ++i) {
                QApplication::processEvents();
                fired = f.app().current_applied_theme == QStringLiteral("light");
            }
            shown_meanwhile = f.area().text();
            title_meanwhile = f.window().windowTitle();
        }
        return true;
    };
    f.app().open_file_by_path(path);
    f.finish_work();
    ASSERT_TRUE(fired) << "the theme check did not run during the open";
    EXPECT_EQ(shown_meanwhile, "before");
    EXPECT_EQ(title_meanwhile, "Skerrin");
    EXPECT_TRUE(f.area().text() == text);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - long.py");
    EXPECT_EQ(f.app().current_applied_theme, "light");
    EXPECT_NE(f.app().bg_main, editor_back);
    EXPECT_TRUE(f.prompts.errors.isEmpty());
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "before");
    EXPECT_EQ(f.app().current_applied_theme, "light");
}

}  // namespace
