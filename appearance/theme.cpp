// The palettes, and the tracking of the system's light/dark setting.
#include "appearance/theme.h"

#include <QTimer>

#include "appearance/system_theme.h"
#include "core/appearance/palette.h"

namespace {

QString qs(std::string_view s) {
    // The length goes along because a string_view need not end in a null.
    return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
}

}  // namespace

Theme::Theme(QObject* context, std::function<std::string()> read_system,
             std::function<void()> paint)
    : context(context), read_system(std::move(read_system)), paint(std::move(paint)) {}

std::string Theme::get_system_theme() {
    return read_system ? read_system() : read_system_theme();
}

// In system mode a run applies the setting only when it differs from the palette in use; in other
// modes it reads nothing. Either way the timer is re-armed last, so the 2 s count from the end of
// a check.
void Theme::monitor_theme() {
    if (theme_mode == QLatin1String("system")) {
        const QString system = QString::fromStdString(get_system_theme());
        if (current_applied_theme != system) apply_theme(system);
    }
    // One single-shot timer, re-armed by each run: starting it again can never make a second
    // chain, however often this runs.
    if (!theme_timer) {
        theme_timer = new QTimer(context);
        theme_timer->setSingleShot(true);
        theme_timer->setInterval(2000);
        // The lambda keeps a bare `this`, so the Theme must live as long as the timer can fire.
        QObject::connect(theme_timer, &QTimer::timeout, context, [this] { monitor_theme(); });
    }
    if (!theme_timer->isActive()) theme_timer->start();
}

void Theme::set_theme_mode(const QString& mode) {
    theme_mode = mode;
    if (mode == QLatin1String("system")) {
        // An empty optional differs from any string, so the palette is applied and painted below
        // even when "dark" follows "dark".
        current_applied_theme.reset();
        const QString system = QString::fromStdString(get_system_theme());
        if (current_applied_theme != system) apply_theme(system);
    } else {
        apply_theme(mode);
    }
}

void Theme::apply_theme(const QString& theme_name) {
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
    // Last, since the hook reads the fields set above. Unlike `read_system` it must not be empty:
    // calling an empty std::function throws.
    paint();
}
