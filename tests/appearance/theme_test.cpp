// Palettes on the real window, and the tracking of the system setting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include "appearance/palette.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

void expect_palette_in_force(EditorFixture& f, const palette::Palette& p) {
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
    EXPECT_EQ(area.mark_colour(1), p.keyword);
    EXPECT_EQ(area.mark_colour(2), p.string);
    EXPECT_EQ(area.mark_colour(3), p.comment);
    EXPECT_EQ(area.style_back(0), p.bg_main);
    EXPECT_EQ(area.caret_colour(), p.cursor_color);
}

TEST(Palette, TheTwoTablesAreLowerCaseHex) {
    for (const auto* p : {&palette::dark, &palette::light})
        for (std::string_view c : {p->bg_main, p->bg_sidebar, p->fg_main, p->fg_sidebar,
                                   p->cursor_color, p->keyword, p->string, p->comment}) {
            ASSERT_EQ(c.size(), 7u);
            EXPECT_EQ(c[0], '#');
            for (char h : c.substr(1))
                EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f'));
        }
    EXPECT_EQ(&palette::for_name("dark"), &palette::dark);
    EXPECT_EQ(&palette::for_name("light"), &palette::light);
    EXPECT_EQ(&palette::for_name("anything"), &palette::light);
}

TEST(Theme, StartsDarkWhenTheSystemSaysDark) {
    EditorFixture f({}, "dark");
    EXPECT_EQ(f.app().current_applied_theme, QString("dark"));
    expect_palette_in_force(f, palette::dark);
}

TEST(Theme, StartsLightWhenTheSystemSaysLight) {
    EditorFixture f({}, "light");
    EXPECT_EQ(f.app().current_applied_theme, QString("light"));
    expect_palette_in_force(f, palette::light);
}

TEST(Theme, FixedModesIgnoreTheSystemAndSystemModeFollowsIt) {
    EditorFixture f({}, "dark");
    Skerrin& app = f.app();
    app.set_theme_mode("light");
    EXPECT_EQ(app.theme_mode, "light");
    expect_palette_in_force(f, palette::light);
    f.system_theme = "dark";
    app.monitor_theme();  // a timer run
    expect_palette_in_force(f, palette::light);

    app.set_theme_mode("dark");
    expect_palette_in_force(f, palette::dark);
    f.system_theme = "light";
    app.monitor_theme();
    expect_palette_in_force(f, palette::dark);

    app.set_theme_mode("system");  // reads at once
    EXPECT_EQ(app.current_applied_theme, QString("light"));
    expect_palette_in_force(f, palette::light);
    f.system_theme = "dark";
    app.monitor_theme();
    EXPECT_EQ(app.current_applied_theme, QString("dark"));
    expect_palette_in_force(f, palette::dark);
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
    expect_palette_in_force(f, palette::light);
}

}  // namespace
