// The palettes applied to the window, and the tracking of the system's light/dark setting.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include "app/skerrin.h"
#include "appearance/system_theme.h"
#include "core/appearance/palette.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"

namespace {

QString qs(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
}

void set_background(QWidget* widget, const QString& bg, const QString* fg = nullptr) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, QColor(bg));
    if (fg) p.setColor(QPalette::WindowText, QColor(*fg));
    widget->setPalette(p);
}

// The sunken border's two shades, from the frame's own background: the platform's white and grey
// would draw a light line along the window's bottom edge in the dark palette.
void set_border_shades(QWidget* frame, const QString& bg) {
    QPalette p = frame->palette();
    const QColor base(bg);
    p.setColor(QPalette::Light, base.lighter(160));
    p.setColor(QPalette::Midlight, base.lighter(130));
    p.setColor(QPalette::Mid, base.darker(130));
    p.setColor(QPalette::Dark, base.darker(160));
    p.setColor(QPalette::Shadow, base.darker(200));
    frame->setPalette(p);
}

}  // namespace

std::string Skerrin::get_system_theme() {
    return system_theme_reader ? system_theme_reader() : read_system_theme();
}

void Skerrin::monitor_theme() {
    if (theme_mode == QLatin1String("system")) {
        const QString system = QString::fromStdString(get_system_theme());
        if (current_applied_theme != system) apply_theme(system);
    }
    // One single-shot timer, re-armed by each run: starting it again can never make a second
    // chain, however often this runs.
    if (!theme_timer) {
        theme_timer = new QTimer(context.get());
        theme_timer->setSingleShot(true);
        theme_timer->setInterval(2000);
        QObject::connect(theme_timer, &QTimer::timeout, context.get(), [this] { monitor_theme(); });
    }
    if (!theme_timer->isActive()) theme_timer->start();
}

void Skerrin::set_theme_mode(const QString& mode) {
    theme_mode = mode;
    if (mode == QLatin1String("system")) {
        current_applied_theme.reset();
        const QString system = QString::fromStdString(get_system_theme());
        if (current_applied_theme != system) apply_theme(system);
    } else {
        apply_theme(mode);
    }
}

void Skerrin::apply_theme(const QString& theme_name) {
    current_applied_theme = theme_name;
    const palette::Palette& p = palette::for_name(theme_name.toStdString());
    bg_main = qs(p.bg_main);
    bg_sidebar = qs(p.bg_sidebar);
    fg_main = qs(p.fg_main);
    fg_sidebar = qs(p.fg_sidebar);
    cursor_color = qs(p.cursor_color);
    syntax_colors = {{QStringLiteral("keyword"), qs(p.keyword)},
                     {QStringLiteral("string"), qs(p.string)},
                     {QStringLiteral("comment"), qs(p.comment)}};

    // The window's interior below the menu bar; set on the window itself the colour would
    // reach the menus and every dialog parented to it, which keep the platform's colours.
    set_background(root->centralWidget(), bg_sidebar);
    set_background(main_frame, bg_sidebar);
    set_background(status_bar, bg_sidebar);
    set_border_shades(status_bar, bg_sidebar);
    set_background(status_label, bg_sidebar, &fg_sidebar);
    line_numbers->set_colours(QColor(bg_sidebar), QColor(fg_sidebar));
    for (int style : {TextArea::default_style, 0})
        text_area->set_style_colours(style, p.fg_main, p.bg_main);
    text_area->set_caret_colour(p.cursor_color);

    setup_highlighting();
    apply_highlighting();
}
