// Palettes on the real window, and the tracking of the system setting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <ostream>
#include <string>

#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/expected_palettes.h"
#include "support/fixture.h"
#include "support/internals.h"

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

using Colours = ExpectedPalette;
constexpr const Colours& dark = expected_dark;
constexpr const Colours& light = expected_light;

// How far apart two colours are: the largest difference of a channel.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The gutter as it paints itself: its background in bg_sidebar, its numbers in fg_sidebar (the
// pixel of the numbers farthest from the background, at the full coverage of a stem). The
// editing area's colours differ from both by at least 15 in a channel.
void expect_gutter_colours(Gutter& gutter, const Colours& p) {
    const QImage image = gutter.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor background(QString::fromLatin1(p.bg_sidebar.data(), int(p.bg_sidebar.size())));
    const QColor text(QString::fromLatin1(p.fg_sidebar.data(), int(p.fg_sidebar.size())));
    EXPECT_EQ(s(image.pixelColor(0, 0).name()), p.bg_sidebar) << "the gutter's background";
    QColor farthest = background;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (distance(c, background) > distance(farthest, background)) farthest = c;
        }
    EXPECT_LE(distance(farthest, text), 4)
        << "the gutter's numbers are drawn in " << s(farthest.name()) << ", not " << p.fg_sidebar;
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
    EXPECT_EQ(area.mark_colour(1), p.keyword);
    EXPECT_EQ(area.mark_colour(2), p.string);
    EXPECT_EQ(area.mark_colour(3), p.comment);
    EXPECT_EQ(area.style_back(0), p.bg_main);
    EXPECT_EQ(area.caret_colour(), p.cursor_color);
    expect_gutter_colours(*app.line_numbers, p);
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

// Grabbed as the screen shows it, at whatever scale the test runs (QT_SCALE_FACTOR), the dark
// window's interior is dark to its left, bottom and right edges; only the scroll bar keeps the
// platform's colours.
TEST(Theme, TheDarkWindowIsDarkToItsEdges) {
    EditorFixture f({}, "dark");
    QMainWindow& window = f.window();
    const QImage image = window.grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const int edge = int(std::ceil(scale)) + 1;  // device pixels checked at each edge
    // Above it the menu bar keeps the platform's colours; at a fractional scale the device row
    // the two share is the menu bar's.
    const int top = int(std::ceil(window.centralWidget()->geometry().top() * scale));
    const int bar_top = int(f.app().status_bar->mapTo(&window, QPoint(0, 0)).y() * scale);
    QStringList light_pixels;
    auto check = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        if (c.lightness() >= 100 && light_pixels.size() < 5)
            light_pixels << QString("%1,%2 %3").arg(x).arg(y).arg(c.name());
    };
    for (int y = image.height() - edge; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) check(x, y);
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < edge; ++x) check(x, y);
    for (int y = bar_top; y < image.height(); ++y)
        for (int x = image.width() - edge; x < image.width(); ++x) check(x, y);
    EXPECT_TRUE(light_pixels.isEmpty()) << light_pixels.join("; ").toStdString();
}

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
    QTimer* timer = SkerrinInternals::theme_timer(app);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_TRUE(timer->isActive());
    for (int i = 0; i < 5; ++i) app.set_theme_mode("system");
    int active = 0;
    QList<QTimer*> timers = app.root->findChildren<QTimer*>();
    timers += SkerrinInternals::context(app).findChildren<QTimer*>();
    for (QTimer* t : timers) active += t->isActive() && t->interval() == 2000;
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
