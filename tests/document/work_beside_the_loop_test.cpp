// A load or save runs on its worker while the event loop goes on: the open returns at once, the
// window takes its events, and what a user presses meanwhile changes nothing of the document.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <functional>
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
    {"Ctrl+X of a selection",
     [](EditorFixture& f) {
         f.area().select_keeping_view(0, 2);
         ctrl(f, Qt::Key_X);
     }},
    {"Ctrl+S", [](EditorFixture& f) { ctrl(f, Qt::Key_S); }},
};

class KeysDuringALoad : public ::testing::TestWithParam<Presses> {};

// The document shown stays as it was, no dialog opens and no second work starts; the load
// then runs to its end, and undo leads back to the document as it was before it.
TEST_P(KeysDuringALoad, ChangeNothing) {
    QTemporaryDir dir;
    const QString before = dir.filePath("before.py");
    write_file(before, "first\nsecond");
    const QString path = dir.filePath("long.py");
    const std::string text = long_text();
    write_file(path, text);
    EditorFixture f;
    f.app().open_file_by_path(before);
    f.finish_work();
    f.area().move_caret_and_show(f.area().length());
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    f.prompts.open_paths = {before};
    f.prompts.save_paths = {dir.filePath("other.py")};
    int writes = 0;
    SkerrinInternals::write_bytes(f.app()) = [&](QIODevice& device, const char* data, qint64 size) {
        ++writes;
        return device.write(data, size) == size;
    };
    f.app().open_file_by_path(path);
    ASSERT_TRUE(SkerrinInternals::working(f.app())) << "the open returned only at its end";
    GetParam().press(f);
    EXPECT_TRUE(SkerrinInternals::working(f.app()));
    EXPECT_EQ(f.area().text(), "first\nsecond");
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - before.py");
    f.finish_work();
    EXPECT_EQ(f.prompts.open_dialogs, 0);
    EXPECT_EQ(f.prompts.save_dialogs, 0);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(read_file(before), "first\nsecond");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"before.py", "long.py"}));
    EXPECT_TRUE(f.area().text() == text);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - long.py");
    EXPECT_EQ(f.app().current_file, path);
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "first\nsecond");
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "");
    EXPECT_FALSE(f.area().can_undo());
    // And after the work the same keys act again.
    f.app().redo_action();
    f.app().redo_action();
    f.type("z");
    EXPECT_EQ(f.area().text().back(), 'z');
}

INSTANTIATE_TEST_SUITE_P(Rows, KeysDuringALoad, ::testing::ValuesIn(presses), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// While a save writes, the document is held as it was: typing changes neither it nor the file
// written, and the document counts as saved afterwards.
TEST(KeysDuringASave, TypingChangesNeitherTheDocumentNorTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    write_file(path, "old");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    const std::string text = long_text();
    f.area().add_text(text.substr(3));
    SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    ctrl(f, Qt::Key_S);
    ASSERT_TRUE(SkerrinInternals::working(f.app()));
    f.type("typed");
    ctrl(f, Qt::Key_N);
    ctrl(f, Qt::Key_Z);
    f.finish_work();
    const std::string shown = f.area().text();
    EXPECT_EQ(shown.size(), text.size());
    EXPECT_TRUE(shown == "old" + text.substr(3));
    EXPECT_TRUE(read_file(path) == on_disk(shown));
    EXPECT_TRUE(SkerrinInternals::document_is_saved(f.app()));
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(shown));
    EXPECT_EQ(f.prompts.save_dialogs, 0);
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

// A close request during a save: a save that can stop stops and leaves no file, then the exit
// guard asks about the unsaved text; a save in place (the file has a second name) cannot stop,
// runs to its end, and the guard then closes without a question.
TEST(ClosingDuringASave, StopsWhereItCanThenGuards) {
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "beside the old file");
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.py");
        write_file(path, "old");
        if (in_place) {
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
        bool closed = false;
        f.prompts.progress_step = [&](int, bool) {
            if (!closed) {
                closed = true;
                f.window().close();  // the window manager's close request
                // Asked nothing yet: the guard waits for the end of the save.
                EXPECT_TRUE(f.prompts.questions.isEmpty());
            }
            return true;
        };
        f.app().save_file();
        f.finish_work();
        ASSERT_TRUE(closed);
        EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
        EXPECT_TRUE(f.area().text() == shown);
        if (in_place) {
            EXPECT_TRUE(read_file(path) == on_disk(shown));
            EXPECT_TRUE(f.prompts.questions.isEmpty());
            EXPECT_FALSE(f.window().isVisible());
        } else {
            EXPECT_EQ(read_file(path), "old");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.py"});
            EXPECT_EQ(f.prompts.questions.size(), 1);
            EXPECT_TRUE(f.window().isVisible());
        }
    }
}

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
