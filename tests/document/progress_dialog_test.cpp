// The real progress dialog of a long open or save, driven by mouse and key events that reach it
// the way a user's do: through its window-system window first, then its widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/hard_link.h"
#include "support/internals.h"

namespace {

// 12 MB: with speeds of 1 MB a second it counts as long work, read and written in 12 blocks.
std::string long_text() {
    std::string text;
    while (text.size() < (std::size_t(12) << 20)) text += "def line():  # ж\n";
    return text;
}

// A fixture whose progress hooks are the platform's own dialog, not a script. It counts the
// steps of the work: the dialog hears of the work, and lets events through, at each.
struct RealProgress {
    EditorFixture f;
    int steps = 0;
    RealProgress() {
        Prompts& p = SkerrinInternals::prompts(f.app());
        p.progress_start = nullptr;
        p.progress_step = nullptr;
        p.progress_end = nullptr;
        fill_with_qt_dialogs(p, &f.window());
        // The work runs beside the event loop, as a user's gesture does: each step is made to
        // last, so that the work outlasts the slowest gesture (the worker waits at each block
        // until the step has been heard).
        p.progress_step = [this, step = p.progress_step](int permille, bool cancellable) {
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return step(permille, cancellable);
        };
        SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
    }
};

QProgressDialog* shown_progress_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Acts on the progress dialog once, as soon as it is up with "Отмена" enabled (or, given
// `enabled` false, once it is disabled); `act` runs from inside the work (its progress steps let
// events through). Records at which of `steps` it acted.
class WhenProgressShows {
  public:
    explicit WhenProgressShows(std::function<void(QProgressDialog&)> act, const int& steps,
                               bool enabled = true) {
        QObject::connect(&timer, &QTimer::timeout, [this, act, enabled, &steps] {
            QProgressDialog* dialog = shown_progress_dialog();
            if (!dialog || acted) return;
            auto* cancel = dialog->findChild<QPushButton*>();
            if (!cancel || cancel->isEnabled() != enabled) return;
            acted = true;
            act(*dialog);
            at_step = steps;
        });
        timer.start(0);
    }
    bool acted = false;
    int at_step = -1;

  private:
    QTimer timer;
};

QPushButton& cancel_button(QProgressDialog& dialog) {
    auto* button = dialog.findChild<QPushButton*>();
    EXPECT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Отмена");
    return *button;
}

// The centre of `widget` in the coordinates of its window-system window.
QPoint centre_in_window(QWidget& widget) {
    return widget.mapTo(widget.window(), widget.rect().center());
}

void click_cancel(QProgressDialog& dialog) {
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {},
                      centre_in_window(cancel_button(dialog)));
}

struct Gesture {
    const char* name;
    std::function<void(QProgressDialog&)> act;
};

const Gesture gestures[] = {
    {"one click on Отмена", click_cancel},
    {"a slow click: the press, 300 ms of events, the release",
     [](QProgressDialog& dialog) {
         const QPointer<QWindow> window = dialog.windowHandle();
         const QPoint at = centre_in_window(cancel_button(dialog));
         QTest::mousePress(window, Qt::LeftButton, {}, at);
         QElapsedTimer held;
         held.start();
         while (held.elapsed() < 300) QApplication::processEvents();
         // Gone, the dialog's work ended while the button was held: the test then fails on
         // the document shown.
         if (window) QTest::mouseRelease(window, Qt::LeftButton, {}, at);
     }},
    {"twenty clicks",
     [](QProgressDialog& dialog) {
         // The work runs on meanwhile: once it has stopped, the dialog is gone.
         const QPointer<QProgressDialog> shown = &dialog;
         for (int i = 0; i < 20 && shown && shown->isVisible(); ++i) click_cancel(*shown);
     }},
    {"Escape with the box focused",
     [](QProgressDialog& dialog) {
         const QPointer<QProgressDialog> shown = &dialog;
         dialog.activateWindow();
         QElapsedTimer waited;
         waited.start();
         while (shown && QApplication::activeWindow() != shown && waited.elapsed() < 2000)
             QApplication::processEvents();
         ASSERT_TRUE(shown) << "the work ended before the dialog had the focus";
         ASSERT_EQ(QApplication::activeWindow(), shown.data());
         QTest::keyClick(shown->windowHandle(), Qt::Key_Escape);
     }},
};

TEST(ProgressDialog, CancellingALongOpenChangesNothing) {
    QTemporaryDir dir;
    const QString before = dir.filePath("before.py");
    write_bytes(before, "first\n");
    const QString path = dir.filePath("long.py");
    write_bytes(path, long_text());
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        RealProgress r;
        r.f.app().open_file_by_path(before);
        r.f.finish_work();
        r.f.type("ab");
        WhenProgressShows when(g.act, r.steps);
        r.f.app().open_file_by_path(path);
        r.f.finish_work();
        ASSERT_TRUE(when.acted) << "the dialog never showed an enabled Отмена";
        EXPECT_TRUE(r.f.area().text() == "first\nab");
        EXPECT_EQ(r.f.window().windowTitle(), "Skerrin - before.py");
        EXPECT_EQ(r.f.app().current_file, before);
        EXPECT_TRUE(r.f.prompts.errors.isEmpty()) << r.f.prompts.errors.join("\n").toStdString();
        EXPECT_EQ(shown_progress_dialog(), nullptr);
        // The open stops at the step the gesture came in, or the first one after it when it came
        // as the dialog was shown: within one step's time (the dialog hears of the work 20 times
        // a second).
        EXPECT_LE(r.steps, when.at_step + 1) << "steps of the open after the gesture";
        // The window takes input again once the work has stopped.
        r.f.type("c");
        EXPECT_TRUE(r.f.area().text() == "first\nabc");
    }
}

TEST(ProgressDialog, CancellingALongSaveAsWritesNothing) {
    QTemporaryDir dir;
    const QString old_file = dir.filePath("old.py");
    write_bytes(old_file, "old text\n");
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        RealProgress r;
        r.f.app().open_file_by_path(dir.filePath("old.py"));
        r.f.finish_work();
        r.f.area().add_text(long_text());
        for (const QString& target : {dir.filePath("new.py"), old_file}) {
            r.f.prompts.save_paths = {target};
            r.steps = 0;
            WhenProgressShows when(g.act, r.steps);
            r.f.app().save_file_as();
            r.f.finish_work();
            ASSERT_TRUE(when.acted) << "the dialog never showed an enabled Отмена";
            EXPECT_LE(r.steps, when.at_step + 1) << "steps of the save after the gesture";
            EXPECT_TRUE(read_bytes(old_file) == "old text\n");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.py"});
            EXPECT_EQ(r.f.window().windowTitle(), "Skerrin - old.py");
            EXPECT_EQ(r.f.app().current_file, old_file);
            EXPECT_TRUE(r.f.prompts.errors.isEmpty());
        }
    }
}

// A save in place (the file has a second name, which a new file would part from it) cannot stop
// once it has begun: "Отмена" is disabled, and neither a click on it, Escape nor the dialog's
// close button stops the work or hides the dialog.
TEST(ProgressDialog, OnceTheSaveCannotStopNothingStopsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    const std::string text = long_text();
    write_bytes(path, "old");
    ASSERT_TRUE(make_hard_link(path, dir.filePath("other_name.py")));
    RealProgress r;
    r.f.area().add_text(text);
    r.f.app().current_file = path;
    bool still_shown = false;
    WhenProgressShows when(
        [&](QProgressDialog& dialog) {
            click_cancel(dialog);
            dialog.activateWindow();
            QApplication::processEvents();
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            still_shown = dialog.isVisible() && !dialog.wasCanceled();
        },
        r.steps, false);
    r.f.app().save_file();
    r.f.finish_work();
    ASSERT_TRUE(when.acted);
    EXPECT_TRUE(still_shown);
    EXPECT_TRUE(read_bytes(path) == on_disk(text));
    EXPECT_TRUE(read_bytes(dir.filePath("other_name.py")) == on_disk(text));
    EXPECT_TRUE(SkerrinInternals::document_is_saved(r.f.app()));
}

// Without a gesture the same work runs to its end, so the cases above stop by the gesture.
TEST(ProgressDialog, UntouchedTheWorkRunsToTheEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    const std::string text = long_text();
    write_bytes(path, text);
    RealProgress r;
    bool seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { seen = seen || shown_progress_dialog(); });
    watch.start(0);
    r.f.app().open_file_by_path(path);
    r.f.finish_work();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(r.f.area().text() == text);
    EXPECT_EQ(r.f.window().windowTitle(), "Skerrin - long.py");
    EXPECT_EQ(shown_progress_dialog(), nullptr);
}

}  // namespace
