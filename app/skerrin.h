// The application object: owns the main window's widgets and all state for the whole run.
// Each operation is defined in the folder of the subsystem that owns it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/prompts.h"
#include "core/document/text_digest.h"
#include "document/documents.h"

class QAction;
class QIODevice;
class QKeyEvent;
class QMenu;
class QObject;
class QMainWindow;
class QWidget;
class QFrame;
class QLabel;
class QScrollBar;
class QTimer;
class TextArea;
namespace case_mapping {
enum class Case;
}
class Gutter;
class ChangeTracker;
class DocumentHistory;
class LazyStyler;
class WindowEvents;
class WindowKeys;

class Skerrin {
    // The documents' state and work; declared first, as the document fields below refer to it.
    std::unique_ptr<Documents> documents;

  public:
    // What the program takes from outside; tests replace any of it.
    struct Setup {
        QStringList arguments;  // the command-line arguments, without the program name
        Prompts prompts;        // empty hooks are filled with the platform's dialogs
        std::function<std::string()> read_system_theme;  // empty: the platform's reader
        // Writes one block of a file being saved; empty: the device's own write.
        std::function<bool(QIODevice&, const char*, qint64)> write_bytes;
    };

    // Runs the whole start-up order on `root`; returns only when the object is complete.
    explicit Skerrin(QMainWindow* root, Setup setup = {});
    ~Skerrin();
    Skerrin(const Skerrin&) = delete;
    Skerrin& operator=(const Skerrin&) = delete;

    // --- Fields -----------------------------------------------------------------------------
    QMainWindow* root;
    std::optional<QString>& current_file;
    // The digest of the document text as last read or written (UTF-8): all the exit guard needs
    // to know whether the text differs from it.
    text_digest::Digest& last_saved_content;
    QString font_family;
    int font_size = 0;
    QString word_wrap;
    QString theme_mode;
    std::optional<QString> current_applied_theme;
    QString font_var;
    bool wrap_var = false;
    QString theme_var;
    QWidget* main_frame = nullptr;
    Gutter* line_numbers = nullptr;
    std::unique_ptr<TextArea> text_area;
    QScrollBar* scrollbar_y = nullptr;
    QFrame* status_bar = nullptr;
    QLabel* status_label = nullptr;
    QString bg_main;
    QString bg_sidebar;
    QString fg_main;
    QString fg_sidebar;
    QString cursor_color;
    std::map<QString, QString> syntax_colors;

    // --- Operations -------------------------------------------------------------------------
    void set_window_icon();
    std::string get_system_theme();
    void monitor_theme();
    void set_theme_mode(const QString& mode);
    void apply_theme(const QString& theme_name);
    void create_menu();
    // Runs the command of a Control key press; says whether the press was taken.
    bool handle_shortcuts(const QKeyEvent& event);
    void create_widgets();
    void sync_scroll();
    void on_text_click();
    void update_status_bar();
    void update_line_numbers();
    void change_font(const QString& family);
    void zoom_in();
    void zoom_out();
    void toggle_wrap(bool on);
    // The first six give "consumed" (true), whether or not there was anything to act on.
    bool select_all();
    bool copy_text();
    bool cut_text();
    bool paste_text();
    bool undo_action();
    bool redo_action();
    void convert_to_upper();
    void convert_to_lower();
    void show_find_replace_dialog();
    void show_statistics();
    void setup_highlighting();
    void apply_highlighting();
    void on_key_release();
    void new_file();
    void open_file();
    void open_file_by_path(const QString& file_path);
    void save_file();
    void save_file_as();
    void confirm_exit();
    void show_about();

  private:
    friend void guard_session_end(Skerrin& app);
    friend bool may_end_session(Skerrin& app, bool may_interact);
    // Tests and benchmarks reach the plumbing through this one struct (tests/support/internals.h).
    friend struct SkerrinInternals;
    // A find dialog asks its questions through the program's hooks and connects to its context.
    friend class FindDialog;

    // --- Plumbing ---------------------------------------------------------------------------
    Prompts prompts;
    std::function<std::string()> system_theme_reader;
    std::function<bool(QIODevice&, const char*, qint64)> write_bytes;
    // The context of every connection, timer and filter that calls back into this object: they
    // all end with it, at the start of the destructor, whatever outlives this object (the
    // window does).
    std::unique_ptr<QObject> context;
    std::unique_ptr<ChangeTracker> change_tracker;
    std::unique_ptr<LazyStyler> styler;
    // New and Open show documents of their own; undo and redo walk through them.
    std::unique_ptr<DocumentHistory> history;
    void create_history();
    QTimer* theme_timer = nullptr;  // the one periodic theme check, re-armed by each run
    QTimer* gap_timer = nullptr;    // moves the buffer's gap to the caret once the window is idle
    WindowEvents* window_events = nullptr;
    WindowKeys* window_keys = nullptr;  // the window's key handler, owned by the context
    QMenu* context_menu = nullptr;      // the editing area's right-click menu

    // The status text for the current figures (also what update_status_bar shows).
    QString status_text();
    // Whether the document text equals the text last loaded or saved.
    bool document_is_saved() const;
    // Wires the documents to the editing area, the history, the window and the prompts.
    void create_documents();
    // The commands that would change the document do nothing while a load or save runs.
    void hold_commands_while_working();
    std::vector<QAction*> changing_commands;
    // Rough speeds of this machine's undo, redo and other edits of big stretches (New, cut,
    // paste, case conversion, replace all), from which a command tells beforehand whether it may
    // take over half a second: then it shows the wait cursor.
    qint64 undo_bytes_per_second = qint64(250) << 20;
    qint64 redo_bytes_per_second = qint64(120) << 20;
    qint64 edit_bytes_per_second = qint64(150) << 20;
    // Whether work on `bytes` at `bytes_per_second` may take over half a second. The speeds
    // vary by half between runs, so the line is drawn at a quarter.
    static bool may_be_long(qint64 bytes, qint64 bytes_per_second) {
        return bytes > bytes_per_second / 4;
    }
    // The case conversions: converted and replaced in pieces of `conversion_piece` bytes, and
    // refused whole where the text would grow past `conversion_max_length` bytes (0: what the
    // component addresses).
    void convert_case(case_mapping::Case to);
    std::size_t conversion_piece = std::size_t(1) << 20;
    std::int64_t conversion_max_length = 0;

    // The seams of create_widgets.
    void create_pane();
    void create_status_bar();
    void wire_events();
    void close_window();
    QStringList arguments;
    bool status_refresh_queued = false;
    void queue_status_refresh();
    // Colours, numbers and counts the changes made since the last time, before anything is
    // painted.
    void settle_changes();
};
