// The wait cursor of commands that may be long: shown, with the window repainted, before the
// component starts the work, for big work only, whichever way the command is started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>

#include "editor/scintilla.h"
#include "search/find_dialog.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/internals.h"

namespace {

// Qt returns a null pointer when no override cursor is set, so the shape is read only after that
// check. With nested overrides this sees the most recent one.
bool wait_cursor_shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// What the user saw when the component began changing the text: whether the wait cursor was up,
// and whether the main window had been painted with it by then.
class Watch : public QObject {
  public:
    // Wraps the area's two change callbacks and forwards to the saved ones, so the editor's own
    // bookkeeping still runs during the watched command. Both callbacks must already be set, since
    // calling an empty std::function throws. Create it after the preparing edits: it records the
    // first change it meets, whoever makes it.
    explicit Watch(EditorFixture& f) : f(f) {
        TextArea& area = f.area();
        insert = area.on_before_insert;
        erase = area.on_before_delete;
        // The state is sampled before forwarding, so nothing the saved callback does can alter
        // what is recorded.
        area.on_before_insert = [this](Pos pos, Pos length) {
            first_change();
            insert(pos, length);
        };
        area.on_before_delete = [this](Pos pos, Pos length) {
            first_change();
            erase(pos, length);
        };
        qApp->installEventFilter(this);
    }
    // The replaced callbacks capture this object, so the saved ones go back before it dies. The
    // fixture is used here and must outlive the watch; declaring the watch after it in a test
    // ensures that.
    ~Watch() override {
        qApp->removeEventFilter(this);
        f.area().on_before_insert = insert;
        f.area().on_before_delete = erase;
    }
    bool changed = false;
    bool cursor_at_change = false;
    // Stays false if the cursor was set but the window got no paint event before the text began to
    // change.
    bool painted_before_change = false;

  protected:
    // A paint counts only before the first change, with the cursor up, and for a widget whose
    // top-level window is the main one; a popup menu or a dialog is its own window and doesn't
    // count. The widget check comes before the cast because an application-wide filter also sees
    // objects that aren't widgets. Returning false lets the event go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !changed && wait_cursor_shown() &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &f.window())
            painted_before_change = true;
        return false;
    }

  private:
    // One command can report many insertions and deletions. Later ones are ignored, so the cursor
    // state kept is that of the very first.
    void first_change() {
        if (changed) return;
        changed = true;
        cursor_at_change = wait_cursor_shown();
    }
    EditorFixture& f;
    std::function<void(Pos, Pos)> insert, erase;
};

// 3 MB of text: long work at the speed the tests set (4 MB a second: over 1 MB is long).
std::string big_text() {
    // Each line is 20 bytes, so the loop stops after 157,287 lines, at 3,145,740 bytes, the first
    // size not below 3,145,728.
    std::string text;
    while (text.size() < (std::size_t(3) << 20)) text += "def line():  # note\n";
    return text;
}

void press(EditorFixture& f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // Through the window-system window, as a real key press arrives.
    QTest::keyClick(f.window().windowHandle(), key, modifiers);
    f.settle();
}

// Opens `menu` of the menu bar and clicks its item `label`, both with real clicks.
void click_menu(EditorFixture& f, const QString& menu, const QString& label) {
    QMenuBar* bar = f.window().menuBar();
    // A failed ASSERT here leaves only this function, and the calling test carries on. In the
    // tables below the test's own checks of the outcome then run on a command that never happened.
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == menu) title = a;
    ASSERT_NE(title, nullptr) << menu.toStdString();
    // The item's rectangle is in menu bar coordinates, while the click goes to the main window,
    // hence the mapping.
    QTest::mouseClick(f.window().windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(&f.window(), bar->actionGeometry(title).center()));
    QMenu* popup = title->menu();
    // The popup is a separate window, so its handle can take the click once it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // An action's text may carry its shortcut after a tab. Only the part before the tab is
    // compared, so "Name\tCtrl+Z" matches "Name".
    QAction* item = nullptr;
    for (QAction* a : popup->actions())
        if (a->text().section('\t', 0, 0) == label) item = a;
    ASSERT_NE(item, nullptr) << label.toStdString();
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                      popup->actionGeometry(item).center());
    f.settle();
}

struct Case {
    const char* name;
    // Runs before the watch is installed, so its own edits and any cursor it shows aren't
    // recorded.
    std::function<void(EditorFixture&, const QString& big_file)> prepare;
    std::function<void(EditorFixture&)> command;
    // Expected both for the cursor at the first change and for the repaint before it.
    bool long_work;
};

// The rows separate the size of the change from the size of the document: one character undone in
// a 3 MB text is short work, while putting back the whole deleted text is long.
const Case cases[] = {
    {"Ctrl+Z taking back one typed character after it",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         f.type("x");
     },
     [](EditorFixture& f) { press(f, Qt::Key_Z); }, false},
    {"Ctrl+Y making a typed character again",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         f.type("x");
         f.app().undo_action();
     },
     [](EditorFixture& f) { press(f, Qt::Key_Y); }, false},
    {"Ctrl+Z taking back a Delete of the whole big text, the component's own edit",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         f.app().select_all();
         f.key(Qt::Key_Delete);
     },
     [](EditorFixture& f) { press(f, Qt::Key_Z); }, true},
    {"Ctrl+V of a big text",
     [](EditorFixture&, const QString&) {
         // The file is left unopened here, so the size of the work comes from the clipboard alone.
         QGuiApplication::clipboard()->setText(QString::fromStdString(big_text()));
     },
     [](EditorFixture& f) { press(f, Qt::Key_V); }, true},
    {"Ctrl+V of a word",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         QGuiApplication::clipboard()->setText("word");
     },
     [](EditorFixture& f) { press(f, Qt::Key_V); }, false},
    {"the menu's upper case of a big document",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
     },
     [](EditorFixture& f) { click_menu(f, "Инструменты", "Перевести в ВЕРХНИЙ регистр"); }, true},
    {"the menu's upper case of a small selection in a big document",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         // Selects the three bytes "def" of the first line, so upper-casing touches 3 bytes out of
         // 3,145,740.
         f.area().select_keeping_view(0, 3);
     },
     [](EditorFixture& f) { click_menu(f, "Инструменты", "Перевести в ВЕРХНИЙ регистр"); }, false},
};

class WaitCursorTable : public ::testing::TestWithParam<Case> {};

TEST_P(WaitCursorTable, ShowsForLongWorkOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.py");
    write_bytes(path, big_text());
    EditorFixture f;
    // At 4,194,304 bytes a second the whole text counts as about 0.75 seconds of work, and a
    // single character as practically none.
    SkerrinInternals::set_edit_speeds(f.app(), qint64(4) << 20);
    GetParam().prepare(f, path);
    f.settle();
    // A cursor left over from the preparation would be taken for the command's own.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Watch watch(f);
    GetParam().command(f);
    // Without this, a command that did nothing would pass the short-work rows, because both flags
    // start out false.
    ASSERT_TRUE(watch.changed) << "the command changed nothing";
    EXPECT_EQ(watch.cursor_at_change, GetParam().long_work);
    EXPECT_EQ(watch.painted_before_change, GetParam().long_work);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is given back";
}

INSTANTIATE_TEST_SUITE_P(Commands, WaitCursorTable, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "Ctrl+V" becomes "Ctrl_V". The index keeps names distinct if two
                             // rows come out alike. The cast is needed because isalnum is
                             // undefined for negative char values, which non-ASCII bytes can give.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// New, and undo and redo across New and Open, only change which document is shown: no text is
// copied, so even over a big document they show no wait cursor, and the text is there at once.
struct SwitchCase {
    const char* name;
    std::function<void(EditorFixture&, const QString& big_file)> prepare;
    std::function<void(EditorFixture&)> command;
    bool big_after;  // whether the big text is shown afterwards
};

// In each row the command flips whether the big text is shown, which the test relies on to tell
// that a switch took place.
const SwitchCase switch_cases[] = {
    {"Ctrl+Z taking back the open of a big file",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
     },
     [](EditorFixture& f) { press(f, Qt::Key_Z); }, false},
    {"Ctrl+Y making the open of a big file again",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         f.app().undo_action();
     },
     [](EditorFixture& f) { press(f, Qt::Key_Y); }, true},
    {"Ctrl+N over a big document",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
     },
     [](EditorFixture& f) { press(f, Qt::Key_N); }, false},
    {"Ctrl+Z taking back a New over a big document",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
         // Leaves the new document on show, so the undo has to bring the big text back.
         f.app().new_file();
     },
     [](EditorFixture& f) { press(f, Qt::Key_Z); }, true},
    {"the menu's undo of the open of a big file",
     [](EditorFixture& f, const QString& path) {
         f.app().open_file_by_path(path);
         f.finish_work();
     },
     [](EditorFixture& f) { click_menu(f, "Правка", "Отменить"); }, false},
};

class SwitchTable : public ::testing::TestWithParam<SwitchCase> {};

// Sees whether the wait cursor is up at any event while it is installed.
class CursorSeen : public QObject {
  public:
    CursorSeen() { qApp->installEventFilter(this); }
    ~CursorSeen() override { qApp->removeEventFilter(this); }
    bool seen = false;

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        // Once set, the flag stays set, so a cursor taken down before the command returns is still
        // reported.
        seen = seen || wait_cursor_shown();
        return false;
    }
};

TEST_P(SwitchTable, ShowsNoWaitCursor) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.py");
    const std::string text = big_text();
    write_bytes(path, text);
    EditorFixture f;
    SkerrinInternals::set_edit_speeds(f.app(), qint64(4) << 20);
    GetParam().prepare(f, path);
    f.settle();
    // Guards the preparation. If the file had never been opened, a row expecting no big text
    // afterwards would pass on the text comparison alone; comparing before with after catches it.
    const bool big_before = f.area().text() == text;
    CursorSeen cursor;
    GetParam().command(f);
    EXPECT_FALSE(cursor.seen);
    EXPECT_EQ(f.area().text() == text, GetParam().big_after);
    EXPECT_NE(big_before, GetParam().big_after) << "the command showed another document";
}

INSTANTIATE_TEST_SUITE_P(Commands, SwitchTable, ::testing::ValuesIn(switch_cases),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// "Заменить всё" clicked in the find dialog: the cursor is up while the text is replaced, and
// down again for the box that gives the count.
TEST(WaitCursor, ReplaceAllOverABigDocument) {
    QTemporaryDir dir;
    EditorFixture f;
    f.area().add_text(big_text());
    SkerrinInternals::set_edit_speeds(f.app(), qint64(4) << 20);
    // Starts as true so that the final check also fails if the box never appears.
    bool cursor_at_box = true;
    // Takes the place of the count box and notes the cursor at the moment it would be shown.
    SkerrinInternals::prompts(f.app()).owned_information_box =
        [&](QWidget*, const QString&, const QString&) { cursor_at_box = wait_cursor_shown(); };
    FindDialog* d = SkerrinInternals::open_find_dialog(f.app());
    f.settle();
    // The text holds "note" once per line, giving 157,287 places to replace.
    d->find_entry->setText("note");
    d->replace_entry->setText("NOTE");
    QPushButton* all = nullptr;
    for (auto* b : d->btn_frame->findChildren<QPushButton*>())
        if (b->text() == "Заменить всё") all = b;
    ASSERT_NE(all, nullptr);
    // Installed once the dialog is open and filled in. The dialog's own paints don't count, so the
    // later check demands a repaint of the main window behind it.
    Watch watch(f);
    // The click goes to the dialog's window, so the button's centre is mapped into dialog
    // coordinates.
    QTest::mouseClick(d->dialog->windowHandle(), Qt::LeftButton, {},
                      all->mapTo(d->dialog, all->rect().center()));
    f.settle();
    ASSERT_TRUE(watch.changed);
    EXPECT_TRUE(watch.cursor_at_change);
    EXPECT_TRUE(watch.painted_before_change);
    EXPECT_FALSE(cursor_at_box);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    d->dialog->close();
}

}  // namespace
