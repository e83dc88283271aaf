// A load or save runs on its worker while the event loop goes on: the open returns at once, the
// window takes its events, and what a user presses meanwhile is held and acts, in order, at the
// end of the work.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "core/document/text_digest.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/hard_link.h"
#include "support/internals.h"

namespace {

void write_file(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

std::string read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// 6 MB: with speeds of 1 MB a second a long open and save, in step with the event loop, so that
// the work cannot pass its first block before the test lets the loop run.
std::string long_text() {
    std::string text;
    while (text.size() < (std::size_t(6) << 20)) text += "def line():  # ж\n";
    return text;
}

QAction* menu_item(EditorFixture& f, const QString& text) {
    for (QAction* menu : f.window().menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text().section(QLatin1Char('\t'), 0, 0) == text) return item;
    return nullptr;
}

// A row's name as a test name.
std::string row_name(const char* text) {
    std::string name;
    for (const char c : std::string(text))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Keys pressed through the window while the load runs.
struct Presses {
    const char* name;
    std::function<void(EditorFixture&)> press;
};

void ctrl(EditorFixture& f, Qt::Key key) {
    QTest::keyClick(static_cast<QWidget*>(f.area().widget()), key, Qt::ControlModifier);
}

const Presses presses[] = {
    {"Ctrl+O", [](EditorFixture& f) { ctrl(f, Qt::Key_O); }},
    {"Ctrl+N", [](EditorFixture& f) { ctrl(f, Qt::Key_N); }},
    {"typing", [](EditorFixture& f) { f.type("xyz\n"); }},
    {"Backspace", [](EditorFixture& f) { f.key(Qt::Key_Backspace); }},
    {"Ctrl+Z", [](EditorFixture& f) { ctrl(f, Qt::Key_Z); }},
    {"Ctrl+Y", [](EditorFixture& f) { ctrl(f, Qt::Key_Y); }},
    {"Ctrl+V",
     [](EditorFixture& f) {
         QApplication::clipboard()->setText(QStringLiteral("pasted"));
         ctrl(f, Qt::Key_V);
     }},
    {"Ctrl+A then Ctrl+X",
     [](EditorFixture& f) {
         ctrl(f, Qt::Key_A);
         ctrl(f, Qt::Key_X);
     }},
    {"Ctrl+S", [](EditorFixture& f) { ctrl(f, Qt::Key_S); }},
    {"typing then Ctrl+Z then typing",
     [](EditorFixture& f) {
         f.type("ab");
         ctrl(f, Qt::Key_Z);
         f.type("c");
     }},
};

// What a run leaves: the document, the window, the dialogs asked for and the files.
struct Outcome {
    std::string text;
    QString title;
    int open_dialogs = 0, save_dialogs = 0, writes = 0;
    QStringList files;
    std::string before_file;
    bool can_undo = false;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << o.text.size() << " bytes ending \""
        << o.text.substr(o.text.size() - std::min<std::size_t>(o.text.size(), 12)) << "\", title \""
        << o.title.toStdString() << "\", " << o.open_dialogs << " open and " << o.save_dialogs
        << " save dialogs, " << o.writes << " writes, files " << o.files.join(",").toStdString()
        << ", undo " << o.can_undo;
}

// Opens the long file over a short one; the press comes while the load runs (held) or once it
// has ended (at once).
Outcome press_around_a_load(const Presses& press, bool during) {
    QTemporaryDir dir;
    const QString before = dir.filePath("before.py");
    write_file(before, "first\nsecond");
    const QString path = dir.filePath("long.py");
    write_file(path, long_text());
    EditorFixture f;
    f.app().open_file_by_path(before);
    f.finish_work();
    f.area().move_caret_and_show(f.area().length());
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    f.prompts.open_paths = {before};
    f.prompts.save_paths = {dir.filePath("other.py")};
    Outcome o;
    SkerrinInternals::write_bytes(f.app()) = [&](QIODevice& device, const char* data, qint64 size) {
        ++o.writes;
        return device.write(data, size) == size;
    };
    f.app().open_file_by_path(path);
    EXPECT_TRUE(SkerrinInternals::working(f.app())) << "the open returned only at its end";
    if (during) {
        press.press(f);
        // Held: nothing of it has happened yet.
        EXPECT_TRUE(SkerrinInternals::working(f.app()));
        EXPECT_EQ(f.area().text(), "first\nsecond");
        EXPECT_EQ(f.window().windowTitle(), "Skerrin - before.py");
        EXPECT_EQ(f.prompts.open_dialogs + f.prompts.save_dialogs + o.writes, 0);
    }
    f.finish_work();
    if (!during) press.press(f);
    // What the press started runs to its end too.
    for (int i = 0; i < 3; ++i) {
        f.settle();
        f.finish_work();
    }
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    o.text = f.area().text();
    o.title = f.window().windowTitle();
    o.open_dialogs = f.prompts.open_dialogs;
    o.save_dialogs = f.prompts.save_dialogs;
    o.files = QDir(dir.path()).entryList(QDir::Files);
    o.before_file = read_file(before);
    o.can_undo = f.area().can_undo();
    return o;
}

class KeysDuringALoad : public ::testing::TestWithParam<Presses> {};

// A press made while the load runs changes nothing then, and acts at the load's end on the
// document read exactly as it would have acted right after it.
TEST_P(KeysDuringALoad, ActAtItsEnd) {
    const Outcome after = press_around_a_load(GetParam(), false);
    const Outcome during = press_around_a_load(GetParam(), true);
    EXPECT_EQ(during, after);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeysDuringALoad, ::testing::ValuesIn(presses),
                         [](const auto& info) { return row_name(info.param.name); });

// Input of each kind sent to the editing area while a save runs, and what it makes of the text.
struct HeldRow {
    const char* name;
    std::function<void(EditorFixture&)> send;
    // The document afterwards, from the text saved.
    std::function<std::string(const std::string& saved)> expected;
};

void commit_text(EditorFixture& f, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(f.area().widget(), &event);
}

void compose(EditorFixture& f, const QString& preedit) {
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(f.area().widget(), &event);
}

void paste(EditorFixture& f, const QString& text) {
    QApplication::clipboard()->setText(text);
    ctrl(f, Qt::Key_V);
}

std::function<std::string(const std::string&)> ending(std::string added) {
    return [added](const std::string& saved) { return saved + added; };
}

const HeldRow held_rows[] = {
    {"keys", [](EditorFixture& f) { f.type("typed"); }, ending("typed")},
    {"input method text", [](EditorFixture& f) { commit_text(f, "жёлтый"); }, ending("жёлтый")},
    {"input method composition then commit",
     [](EditorFixture& f) {
         compose(f, "ж");
         compose(f, "жё");
         commit_text(f, "жё");
     },
     ending("жё")},
    {"paste", [](EditorFixture& f) { paste(f, "вставка"); }, ending("вставка")},
    {"all kinds in order",
     [](EditorFixture& f) {
         f.type("a");
         commit_text(f, "б");
         paste(f, "P");
         f.type("c");
         f.key(Qt::Key_Backspace);
         f.type("d");
     },
     ending("aбPd")},
    {"select all, then keys",
     [](EditorFixture& f) {
         ctrl(f, Qt::Key_A);
         f.type("x");
         commit_text(f, "ы");
     },
     [](const std::string&) { return std::string("xы"); }},
    // A click at the top left of the view, moved to the start of the text, puts the caret there
    // once its turn comes: while the save runs the caret stays at the end.
    {"a click in the text, then a key",
     [](EditorFixture& f) {
         f.area().set_first_visible_line(0);
         QTest::mouseClick(f.area().viewport(), Qt::LeftButton, {}, QPoint(1, 3));
         EXPECT_EQ(f.area().caret(), f.area().length());
         f.type("m");
     },
     [](const std::string& saved) { return "m" + saved; }},
};

// Opens a file of three bytes at `path`, makes it long text, and starts its save with
// Control+S, slow and in step with the event loop; returns the text being saved.
std::string start_long_save(EditorFixture& f, const QString& path) {
    write_file(path, "old");
    f.app().open_file_by_path(path);
    f.finish_work();
    f.area().add_text(long_text().substr(3));
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    ctrl(f, Qt::Key_S);
    return f.area().text();
}

class InputDuringASave : public ::testing::TestWithParam<HeldRow> {};

// While a save writes, input of every kind is held: the file gets the text as it was at
// Control+S, and the input then lands in order; the document counts as unsaved.
TEST_P(InputDuringASave, LandsInOrderAfterIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    EditorFixture f;
    const std::string shown = start_long_save(f, path);
    ASSERT_TRUE(SkerrinInternals::working(f.app()));
    GetParam().send(f);
    EXPECT_TRUE(f.area().text() == shown) << "the document changed while it was saved";
    f.finish_work();
    f.settle();
    EXPECT_FALSE(SkerrinInternals::working(f.app()));
    EXPECT_TRUE(read_file(path) == on_disk(shown)) << "the file differs from the text at Control+S";
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(shown));
    const std::string now = f.area().text();
    const std::string expected = GetParam().expected(shown);
    EXPECT_TRUE(now == expected) << now.size() << " bytes, starting \"" << now.substr(0, 8)
                                 << "\" and ending \""
                                 << now.substr(now.size() - std::min<std::size_t>(now.size(), 8))
                                 << "\"; expected " << expected.size() << " bytes";
    EXPECT_FALSE(SkerrinInternals::document_is_saved(f.app()));
    EXPECT_EQ(f.prompts.save_dialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, InputDuringASave, ::testing::ValuesIn(held_rows),
                         [](const auto& info) { return row_name(info.param.name); });

// Keys that start work: Control+S typed during a save saves again after it, with what was typed
// before it, and what follows lands after that second save too.
TEST(KeysDuringASave, ASecondSaveTakesTheKeysBeforeIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    EditorFixture f;
    const std::string shown = start_long_save(f, path);
    ASSERT_TRUE(SkerrinInternals::working(f.app()));
    f.type("1");
    ctrl(f, Qt::Key_S);
    f.type("2");
    // The second save starts at the end of the first, before the event loop goes on.
    f.finish_work();
    f.settle();
    EXPECT_EQ(f.prompts.progress_texts.size(), 2);
    EXPECT_TRUE(read_file(path) == on_disk(shown + "1"));
    EXPECT_TRUE(f.area().text() == shown + "12");
}

// Painting asks the buffer for the lines shown, which moves its gap when a line spans it; while
// a save reads the buffer on its worker, that must not change what it writes. The gap is put in
// the middle by an edit there, and a stretch across it is asked for as the styler does.
TEST(PaintingDuringASave, LeavesTheFileWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    write_file(path, "old");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    const std::string text = long_text();
    f.area().move_caret_and_show(0);
    f.area().add_text(text);
    const Pos middle = f.area().length() / 2;
    f.area().insert_text(middle, "#");
    ASSERT_EQ(f.area().gap_position(), middle + 1);
    const std::string shown = f.area().text();
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    int steps = 0;
    f.prompts.progress_step = [&](int, bool) {
        if (++steps == 2) {
            // A stretch across the gap, as long as the gap moves further than the gap is long
            // (the bytes of the move then overlap), and a repaint of what is shown.
            (void)f.area().view(0, middle + 100);
            f.area().set_first_visible_line(f.area().line_from_position(middle));
            f.window().repaint();
        }
        return true;
    };
    f.app().save_file();
    f.finish_work();
    EXPECT_GE(steps, 2);
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_TRUE(f.area().text() == shown);
    EXPECT_TRUE(read_file(path) == on_disk(shown)) << "the file differs from the document";
    EXPECT_TRUE(SkerrinInternals::document_is_saved(f.app()));
}

// A close request during a save, from the window manager or the menu's "Выход": the save runs
// to its end, beside the old file or in place (the file has a second name), and the window then
// closes without a question; a key typed before the request lands first, and the guard asks;
// "Отмена" still stops the save, and the guard asks.
struct CloseRow {
    const char* name;
    bool in_place;
    bool from_menu;
    bool typed_first;
    bool cancelled;
};

const CloseRow close_rows[] = {
    {"beside", false, false, false, false},        {"in_place", true, false, false, false},
    {"from_the_menu", false, true, false, false},  {"after_a_key", false, false, true, false},
    {"then_cancelled", false, false, false, true},
};

class ClosingDuringASave : public ::testing::TestWithParam<CloseRow> {};

TEST_P(ClosingDuringASave, WaitsForItsEnd) {
    const CloseRow& row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    write_file(path, "old");
    if (row.in_place) {
        ASSERT_TRUE(make_hard_link(path, dir.filePath("second.py")));
    }
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    const std::string text = long_text();
    f.area().add_text(text);
    const std::string shown = f.area().text();
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    f.prompts.answers = {Prompts::Answer::cancel};
    int steps = 0;
    f.prompts.progress_step = [&](int, bool) {
        if (++steps == 1) {
            if (row.typed_first) f.type("k");
            if (row.from_menu)
                menu_item(f, "Выход")->trigger();
            else
                f.window().close();  // the window manager's close request
            // Asked nothing yet: the guard waits for the end of the save.
            EXPECT_TRUE(f.prompts.questions.isEmpty());
            EXPECT_TRUE(f.window().isVisible());
        }
        return !(row.cancelled && steps == 2);
    };
    f.app().save_file();
    f.finish_work();
    f.settle();
    ASSERT_GE(steps, 1);
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    if (row.cancelled) {
        EXPECT_EQ(read_file(path), "old");
        EXPECT_EQ(f.prompts.questions.size(), 1);
        EXPECT_TRUE(f.window().isVisible());
        return;
    }
    EXPECT_TRUE(read_file(path) == on_disk(shown));
    if (row.typed_first) {
        EXPECT_TRUE(f.area().text() == shown + "k");
        EXPECT_EQ(f.prompts.questions.size(), 1);
        EXPECT_TRUE(f.window().isVisible());
    } else {
        EXPECT_TRUE(f.prompts.questions.isEmpty());
        EXPECT_FALSE(f.window().isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ClosingDuringASave, ::testing::ValuesIn(close_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The commands that would change the document are off in the menus while the work runs, the
// others stay on, and all are on again at its end; a timer of the program's fires meanwhile.
TEST(MenusDuringALoad, TheChangingCommandsWait) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    write_file(path, long_text());
    EditorFixture f;
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    const QStringList held = {"Новый файл",
                              "Открыть...",
                              "Сохранить",
                              "Сохранить как...",
                              "Отменить",
                              "Повторить",
                              "Вырезать",
                              "Вставить",
                              "Найти и заменить...",
                              "Перевести в ВЕРХНИЙ регистр",
                              "Перевести в нижний регистр"};
    const QStringList free = {"Выход", "Копировать", "Выделить всё", "Статистика текста",
                              "О программе"};
    bool fired_meanwhile = false;
    f.app().show_find_replace_dialog();
    QWidget* find = f.window().findChild<QWidget*>(QStringLiteral("find_dialog"));
    ASSERT_NE(find, nullptr);
    f.app().open_file_by_path(path);
    // A find dialog's Replace would change the document: it waits too.
    EXPECT_FALSE(find->isEnabled());
    QTimer::singleShot(0, [&] { fired_meanwhile = SkerrinInternals::working(f.app()); });
    for (const QString& item : held) {
        ASSERT_NE(menu_item(f, item), nullptr) << item.toStdString();
        EXPECT_FALSE(menu_item(f, item)->isEnabled()) << item.toStdString();
    }
    for (const QString& item : free) {
        ASSERT_NE(menu_item(f, item), nullptr) << item.toStdString();
        EXPECT_TRUE(menu_item(f, item)->isEnabled()) << item.toStdString();
    }
    f.finish_work();
    EXPECT_TRUE(fired_meanwhile);
    for (const QString& item : held) EXPECT_TRUE(menu_item(f, item)->isEnabled());
    EXPECT_TRUE(find->isEnabled());
}

}  // namespace
