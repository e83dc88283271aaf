// The editor pane: the editing area, the line-number gutter, the scroll bar and the status bar,
// with what follows the text (the running counts) and the wiring of the colouring. It owns its
// widgets and state; the program composes it and reaches the rest through narrow hooks.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "editor/scintilla.h"

class ChangeTracker;
struct TextTotals;
class Gutter;
class QFrame;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QObject;
class QScrollBar;
class QTimer;
class QWidget;
class Styling;
namespace case_mapping {
enum class Case;
}

// Which of the three refreshes to run; they always run in this order: the highlighting pass,
// the gutter, the status bar.
struct Refreshes {
    bool highlighting = false;
    bool gutter = false;
    bool status = false;
};
namespace refresh {
inline constexpr Refreshes all{.highlighting = true, .gutter = true, .status = true};
inline constexpr Refreshes highlighting{.highlighting = true};
inline constexpr Refreshes gutter{.gutter = true};
inline constexpr Refreshes gutter_and_status{.gutter = true, .status = true};
}  // namespace refresh

class EditorPane {
  public:
    struct Hooks {
        // A file is being read or written: the buffer's gap stays where it is meanwhile, and a
        // screen reader may not edit.
        std::function<bool()> busy;
        // A modal information box over the main window.
        std::function<void(const QString& title, const QString& text)> information_box;
    };
    // Builds nothing yet: the widgets are made by `create` once the menus stand. Every
    // connection, timer and filter of the pane ends with `context`.
    EditorPane(QMainWindow* root, QObject* context, Hooks hooks);
    ~EditorPane();
    EditorPane(const EditorPane&) = delete;
    EditorPane& operator=(const EditorPane&) = delete;

    // The pane and the status bar in the window's central widget.
    void create();
    // Connects the editing area's events to the trackers and to `styling`, which must outlive
    // the pane's events.
    void wire_events(Styling& styling);

    // --- State ------------------------------------------------------------------------------
    QString font_family = QStringLiteral("Consolas");
    int font_size = 12;
    QString word_wrap = QStringLiteral("none");
    QWidget* main_frame = nullptr;
    Gutter* line_numbers = nullptr;
    std::unique_ptr<TextArea> text_area;
    QScrollBar* scrollbar_y = nullptr;
    QFrame* status_bar = nullptr;
    QLabel* status_label = nullptr;
    std::unique_ptr<ChangeTracker> change_tracker;
    // Rough speed of this machine's edits of big stretches (cut, paste, case conversion,
    // replace all), from which a command tells beforehand whether it may take over half a
    // second: then it shows the wait cursor.
    qint64 edit_bytes_per_second = qint64(150) << 20;
    // The case conversions: converted and replaced in pieces of `conversion_piece` bytes, and
    // refused whole where the text would grow past `conversion_max_length` bytes (0: what the
    // component addresses).
    std::size_t conversion_piece = std::size_t(1) << 20;
    std::int64_t conversion_max_length = 0;

    // The running counts behind the status bar, kept with a document while another is shown.
    TextTotals totals();
    void set_totals(const TextTotals& totals);

    // --- Refreshes --------------------------------------------------------------------------
    void refresh(Refreshes which);
    void update_line_numbers();
    void update_status_bar();
    void sync_scroll();
    void on_text_click();
    void on_key_release();
    // The status text for the current figures (also what update_status_bar shows).
    QString status_text();
    // Colours, numbers and counts the changes made since the last time, before anything is
    // painted.
    void settle_changes();

    // --- Commands ---------------------------------------------------------------------------
    bool select_all();
    bool copy_text();
    bool cut_text();
    bool paste_text();
    void convert_case(case_mapping::Case to);
    // A key that would join lines into one the component cannot lay out: says so, and takes the
    // press from the component.
    bool refuses_key(const QKeyEvent& key);
    void show_statistics();
    void change_font(const QString& family);
    void zoom_in();
    void zoom_out();
    void toggle_wrap(bool on);

    // The colours of the pane's frames, the status bar, the gutter and the editing area's text.
    struct Colours {
        QString bg_main, bg_sidebar, fg_main, fg_sidebar, cursor_color;
    };
    void set_colours(const Colours& colours);

  private:
    void create_pane();
    void create_status_bar();
    void set_editor_font();
    void queue_status_refresh();

    QMainWindow* root;
    QObject* context;
    Hooks hooks;
    Styling* styling = nullptr;
    QTimer* gap_timer = nullptr;  // moves the buffer's gap to the caret once the window is idle
    bool status_refresh_queued = false;
};
