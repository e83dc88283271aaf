// The window outlives the application object (the entry and the fixture destroy it first):
// nothing queued or connected may call back into it afterwards.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/skerrin.h"
#include "editor/scintilla.h"

namespace {

Skerrin::Setup quiet_setup() {
    Skerrin::Setup setup;
    setup.read_system_theme = [] { return std::string("dark"); };
    setup.prompts.error_box = [](const QString&, const QString&) {};
    setup.prompts.information_box = [](const QString&, const QString&) {};
    setup.prompts.yes_no_cancel = [](const QString&, const QString&) {
        return Prompts::Answer::no;
    };
    return setup;
}

TEST(Lifetime, NothingCallsBackOnceTheObjectIsGone) {
    QMainWindow window;
    auto app = std::make_unique<Skerrin>(&window, quiet_setup());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // An edit without a key queues a status refresh; the theme check is armed.
    app->text_area->insert_text(0, "queued refresh");
    app.reset();
    // The window lives on: the queued refresh and the timer must find nothing to call.
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_EQ(window.centralWidget(), nullptr);
    // Its close request no longer reaches the exit guard: it simply closes.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST(Lifetime, AFindDialogGoesWithTheObject) {
    QMainWindow window;
    auto app = std::make_unique<Skerrin>(&window, quiet_setup());
    window.show();
    app->show_find_replace_dialog();
    QPointer<QWidget> dialog = window.findChild<QWidget*>(QStringLiteral("find_dialog"));
    ASSERT_TRUE(dialog);
    app.reset();
    // Its buttons act on the program: the window lives on, the dialog does not.
    EXPECT_FALSE(dialog);
}

TEST(Lifetime, TheEditingWidgetMayOutliveItsAdapter) {
    QWidget parent;
    auto area = std::make_unique<TextArea>(&parent);
    int notified = 0;
    area->on_before_insert = [&](Pos, Pos) { ++notified; };
    QWidget* widget = area->widget();
    QWidget* view = area->viewport();
    QTest::keyClicks(widget, "a");
    ASSERT_EQ(notified, 1);
    area.reset();
    // The widget still edits and notifies; nothing may reach the adapter that is gone.
    QTest::keyClicks(widget, "b");
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(notified, 1);
}

}  // namespace
