// The palette applied to the window and the tracking of the system's light/dark setting. The
// theme owns the current palette's colours; what it colours is painted by a hook the program
// passes in, run after each palette application.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QObject;
class QTimer;
class TextArea;

class Theme {
  public:
    // `read_system` gives the system's setting ("light" or "dark"; empty: the platform's own
    // reader); `paint` colours the window with the fields just set. The periodic check ends with
    // `context`.
    Theme(QObject* context, std::function<std::string()> read_system, std::function<void()> paint);
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    QString theme_mode = QStringLiteral("system");
    std::optional<QString> current_applied_theme;
    QString bg_main;
    QString bg_sidebar;
    QString fg_main;
    QString fg_sidebar;
    QString cursor_color;
    std::map<QString, QString> syntax_colors;

    std::string get_system_theme();
    void monitor_theme();
    void set_theme_mode(const QString& mode);
    void apply_theme(const QString& theme_name);

    QTimer* timer() const { return theme_timer; }

  private:
    QObject* context;
    std::function<std::string()> read_system;
    std::function<void()> paint;
    QTimer* theme_timer = nullptr;  // the one periodic theme check, re-armed by each run
};

// The marks' colours of keywords, strings and comments, from `syntax_colors`.
void setup_highlighting(TextArea& area, const std::map<QString, QString>& syntax_colors);
