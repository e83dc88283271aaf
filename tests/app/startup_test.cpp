// Start-up: the window, the start values, and the icon lookup.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <typeinfo>

#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"

namespace {

TEST(Startup, WindowAndStartValues) {
    EditorFixture f;
    Skerrin& s = f.app();
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    EXPECT_EQ(f.window().size(), QSize(1000, 650));
    EXPECT_FALSE(s.current_file.has_value());
    EXPECT_TRUE(s.last_saved_content.empty_text());
    EXPECT_EQ(s.font_family, "Consolas");
    EXPECT_EQ(s.font_size, 12);
    EXPECT_EQ(s.word_wrap, "none");
    EXPECT_EQ(s.theme_mode, "system");
    EXPECT_EQ(s.current_applied_theme, QString("dark"));
    EXPECT_EQ(s.font_var, "Consolas");
    EXPECT_FALSE(s.wrap_var);
    EXPECT_EQ(s.theme_var, "system");
    EXPECT_EQ(f.area().length(), 0);
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0");
}

TEST(Startup, PaneLayoutLeftToRight) {
    EditorFixture f;
    Skerrin& s = f.app();
    QWidget* area = f.area().widget();
    // Both widgets must share this parent: geometry() is relative to the parent, so the
    // left-to-right comparison below would otherwise mix two coordinate systems.
    EXPECT_EQ(s.line_numbers->parentWidget(), s.main_frame);
    EXPECT_EQ(area->parentWidget(), s.main_frame);
    // QRect::right() is the last column inside the rectangle, so strictly less means that the line
    // numbers and the text share no column.
    EXPECT_LT(s.line_numbers->geometry().right(), area->geometry().left());
    EXPECT_EQ(s.line_numbers->height(), s.main_frame->height());
    // The scroll bar stands at the pane's right edge over its full height.
    const QRect bar(s.scrollbar_y->mapTo(s.main_frame, QPoint(0, 0)), s.scrollbar_y->size());
    // right() names the last column itself: a pane 1000 pixels wide ends at 999. The bar was
    // mapped into the pane's coordinates first, so a widget between the two does not matter.
    EXPECT_EQ(bar.right(), s.main_frame->width() - 1);
    EXPECT_EQ(bar.height(), s.main_frame->height());
    EXPECT_FALSE(f.area().wraps());
    EXPECT_EQ(f.area().tab_width(), 8);
    // Below the pane, the status bar spans the window's width.
    EXPECT_GE(s.status_bar->geometry().top(), s.main_frame->geometry().bottom());
    EXPECT_EQ(s.status_bar->width(), f.window().width());
}

// The first window keeps its 1000 x 650 where the screen's free area holds it, and is no larger
// than that area where it does not (a 1600 x 1000 screen at 200 %: run so by CTest as
// first_window_on_a_small_screen); its status bar is on the screen either way.
TEST(Startup, FirstWindowFitsTheScreen) {
    EditorFixture f;
    QMainWindow& w = f.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect free = w.screen()->availableGeometry();
    const QSize design(1000, 650);
    ASSERT_TRUE(QTest::qWaitFor([&] { return free.contains(w.frameGeometry()); }))
        << "frame " << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " outside "
        << free.width() << "x" << free.height();
    // Each side keeps its usual length, or takes all the free area has for it.
    EXPECT_TRUE(w.width() == design.width() || w.frameGeometry().width() == free.width())
        << w.width();
    EXPECT_TRUE(w.height() == design.height() || w.frameGeometry().height() == free.height())
        << w.height();
    EXPECT_LE(w.width(), design.width());
    EXPECT_LE(w.height(), design.height());
    const QRect bar(f.app().status_bar->mapToGlobal(QPoint(0, 0)), f.app().status_bar->size());
    EXPECT_TRUE(free.contains(bar))
        << "status bar " << bar.x() << "," << bar.y() << " " << bar.width() << "x" << bar.height();
}

enum class IconFile { missing, directory, corrupt, valid };

class IconLookup : public ::testing::TestWithParam<IconFile> {};

// my_icon.ico is set up in a fresh directory, which becomes the working directory before the
// window is created. Only the valid file may give an icon; the other three states must raise no
// error prompt either.
TEST_P(IconLookup, UsesOnlyAUsableIconInTheWorkingDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("my_icon.ico");
    switch (GetParam()) {
        case IconFile::missing:
            break;
        case IconFile::directory:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case IconFile::corrupt:
            // The length is passed because the data starts with a zero byte, at which a plain C
            // string would end: 6 escaped bytes and 20 characters make 26.
            write_bytes(path, std::string_view("\x00\x00\x01\x00\x05\x00 this is not an icon", 26));
            break;
        case IconFile::valid:
            ASSERT_TRUE(QFile::copy(SKERRIN_SOURCE_DIR "/resources/my_icon.ico", path));
            break;
    }
    // The working directory belongs to the whole process, so it is put back for later tests. The
    // checks in between are EXPECTs, which carry on after a failure, so the restore is still
    // reached.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        // The inner block destroys the window before the old directory is restored and the
        // temporary one removed.
        EditorFixture f(QStringList(), "dark", false);
        // A QIcon can be non-null and still have nothing to draw, so the sizes tell whether it is
        // usable.
        const bool has_icon = !f.window().windowIcon().availableSizes().isEmpty();
        EXPECT_EQ(has_icon, GetParam() == IconFile::valid);
        EXPECT_TRUE(f.prompts.errors.isEmpty());
    }
    QDir::setCurrent(before);
}

INSTANTIATE_TEST_SUITE_P(Files, IconLookup,
                         ::testing::Values(IconFile::missing, IconFile::directory,
                                           IconFile::corrupt, IconFile::valid),
                         [](const auto& info) {
                             switch (info.param) {
                                 case IconFile::missing:
                                     return std::string("missing");
                                 case IconFile::directory:
                                     return std::string("directory");
                                 case IconFile::corrupt:
                                     return std::string("corrupt");
                                 case IconFile::valid:
                                     return std::string("valid");
                             }
                             return std::string();
                         });

}  // namespace

namespace {

// The mask is compared as a whole, so an extra notification bit fails the test just as a lost one
// does: 0x400 | 0x800 is 0xC00.
TEST(Startup, TheEditingAreaUsesOnlyCheapHooks) {
    EditorFixture f;
    // Only the before-change notifications (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE): the
    // after-change one feeds a hook that counts from the start of the document.
    EXPECT_EQ(f.area().notification_mask(), 0x400 | 0x800);
    // The accessible interface is this program's own, not the component's counting one.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.area().widget());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), "Текст документа");
    // Its text interface counts in the component's line index.
    EXPECT_NE(iface->textInterface(), nullptr);
    // typeid on the dereferenced pointer gives the dynamic type, so this looks at the object
    // really returned, not at QAccessibleInterface.
    EXPECT_EQ(std::string(typeid(*iface).name()).find("Qsci"), std::string::npos);
}

}  // namespace
