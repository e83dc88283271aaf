// Palettes on the real window, and the tracking of the system setting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <ostream>
#include <string>

#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

// The colours each palette shows, written out rather than read from the code under test.
struct Colours {
    const char* name;
    std::string bg_main, bg_sidebar, fg_main, fg_sidebar, cursor_color, keyword, string, comment;
};
const Colours dark{"dark",    "#1e1e1e", "#2d2d2d", "#ffffff", "#cccccc",
                   "#ffffff", "#ff79c6", "#f1fa8c", "#6272a4"};
const Colours light{"light",   "#ffffff", "#f3f3f3", "#000000", "#333333",
                    "#000000", "#af00db", "#a31515", "#008000"};

void PrintTo(const Colours& c, std::ostream* os) {
    *os << c.name;
}

void expect_palette_in_force(EditorFixture& f, const Colours& p) {
    Skerrin& app = f.app();
    EXPECT_EQ(s(app.bg_main), p.bg_main);
    EXPECT_EQ(s(app.bg_sidebar), p.bg_sidebar);
    EXPECT_EQ(s(app.fg_main), p.fg_main);
    EXPECT_EQ(s(app.fg_sidebar), p.fg_sidebar);
    EXPECT_EQ(s(app.cursor_color), p.cursor_color);
    EXPECT_EQ(app.syntax_colors.size(), 3u);
    EXPECT_EQ(s(app.syntax_colors["keyword"]), p.keyword);
    EXPECT_EQ(s(app.syntax_colors["string"]), p.string);
    EXPECT_EQ(s(app.syntax_colors["comment"]), p.comment);
    // On the widgets.
    EXPECT_EQ(s(app.main_frame->palette().color(QPalette::Window).name()), p.bg_sidebar);
    EXPECT_EQ(s(app.status_bar->palette().color(QPalette::Window).name()), p.bg_sidebar);
    EXPECT_EQ(s(app.status_label->palette().color(QPalette::Window).name()), p.bg_sidebar);
    EXPECT_EQ(s(app.status_label->palette().color(QPalette::WindowText).name()), p.fg_sidebar);
    EXPECT_EQ(s(app.root->centralWidget()->palette().color(QPalette::Window).name()), p.bg_sidebar);
    EXPECT_EQ(s(app.root->palette().color(QPalette::Window).name()),
              s(QApplication::palette().color(QPalette::Window).name()));
    TextArea& area = f.area();
    EXPECT_EQ(area.style_back(TextArea::default_style), p.bg_main);
    EXPECT_EQ(area.style_fore(TextArea::default_style), p.fg_main);
    EXPECT_EQ(area.style_fore(0), p.fg_main);
    EXPECT_EQ(area.style_fore(1), p.keyword);
    EXPECT_EQ(area.style_fore(2), p.string);
    EXPECT_EQ(area.style_fore(3), p.comment);
    for (int style : {0, 1, 2, 3}) EXPECT_EQ(area.style_back(style), p.bg_main);
    EXPECT_EQ(area.caret_colour(), p.cursor_color);
}

// The dark palette is applied first, then the first check applies the light one if the system
// asks for it.
class ThemeAtStart : public ::testing::TestWithParam<Colours> {};

TEST_P(ThemeAtStart, FollowsTheSystem) {
    const Colours& expected = GetParam();
    EditorFixture f({}, expected.name);
    EXPECT_EQ(f.app().current_applied_theme, QString(expected.name));
    expect_palette_in_force(f, expected);
}

INSTANTIATE_TEST_SUITE_P(Theme, ThemeAtStart, ::testing::Values(dark, light),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Theme, FixedModesIgnoreTheSystemAndSystemModeFollowsIt) {
    EditorFixture f({}, "dark");
    Skerrin& app = f.app();
    app.set_theme_mode("light");
    EXPECT_EQ(app.theme_mode, "light");
    expect_palette_in_force(f, light);
    f.system_theme = "dark";
    app.monitor_theme();  // a timer run
    expect_palette_in_force(f, light);

    app.set_theme_mode("dark");
    expect_palette_in_force(f, dark);
    f.system_theme = "light";
    app.monitor_theme();
    expect_palette_in_force(f, dark);

    app.set_theme_mode("system");  // reads at once
    EXPECT_EQ(app.current_applied_theme, QString("light"));
    expect_palette_in_force(f, light);
    f.system_theme = "dark";
    app.monitor_theme();
    EXPECT_EQ(app.current_applied_theme, QString("dark"));
    expect_palette_in_force(f, dark);
}

TEST(Theme, OneTimerChainHoweverOftenSystemIsChosen) {
    EditorFixture f({}, "dark");
    Skerrin& app = f.app();
    ASSERT_NE(app.theme_timer, nullptr);
    EXPECT_TRUE(app.theme_timer->isSingleShot());
    EXPECT_EQ(app.theme_timer->interval(), 2000);
    EXPECT_TRUE(app.theme_timer->isActive());
    for (int i = 0; i < 5; ++i) app.set_theme_mode("system");
    int active = 0;
    for (QTimer* t : app.root->findChildren<QTimer*>())
        active += t->isActive() && t->interval() == 2000;
    EXPECT_EQ(active, 1);
}

TEST(Theme, ASystemFlipIsAppliedByTheNextTimerRun) {
    EditorFixture f({}, "dark");
    f.system_theme = "light";
    EXPECT_EQ(f.app().current_applied_theme, QString("dark"));
    QTRY_COMPARE_WITH_TIMEOUT(f.app().current_applied_theme, std::optional<QString>("light"), 2600);
    expect_palette_in_force(f, light);
}

}  // namespace
