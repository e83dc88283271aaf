// The application object: owns the main window's widgets and all state for the whole run.
// Its operations are defined in app/ (operations.cpp, menu.cpp, skerrin_documents.cpp), each
// handing the work to the subsystem that owns it.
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
class QMenuBar;
class QObject;
class QMainWindow;
class QWidget;
class QFrame;
class QLabel;
class QScrollBar;
class TextArea;
class Gutter;
class DocumentHistory;
class EditorPane;
class LazyStyler;
class Theme;
class WindowEvents;
class WindowKeys;
class HeldInput;
struct FindContext;
struct Refreshes;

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
        // Reads from a file being opened; empty: the device's own read.
        std::function<qint64(QIODevice&, char*, qint64)> read_bytes;
    };

    // Runs the whole start-up order on `root`; returns only when the object is complete.
    explicit Skerrin(QMainWindow* root, Setup setup = {});
    ~Skerrin();
    Skerrin(const Skerrin&) = delete;
    Skerrin& operator=(const Skerrin&) = delete;

  private:
    // The subsystems come before the fields, which are in part references into them. The
    // context of every connection, timer and filter that calls back into this object or a
    // subsystem: they all end with it, at the start of the destructor, whatever outlives this
    // object (the window does).
    std::unique_ptr<QObject> context;
    std::unique_ptr<EditorPane> pane;  // the editing area, gutter, scroll bar and status bar
    std::unique_ptr<Theme> theme;      // the palette and the system theme's tracking

  public:
    // --- Fields -----------------------------------------------------------------------------
    QMainWindow* root;
    std::optional<QString>& current_file;
    // The digest of the document text as last read or written (UTF-8): all the exit guard needs
    // to know whether the text differs from it.
    text_digest::Digest& last_saved_content;
    QString& font_family;
    int& font_size;
    QString& word_wrap;
    QString& theme_mode;
    std::optional<QString>& current_applied_theme;
    // The menu state: set by create_menu, changed only by the menus.
    QString font_var;
    bool wrap_var = false;
    QString theme_var;
    QWidget*& main_frame;
    Gutter*& line_numbers;
    std::unique_ptr<TextArea>& text_area;
    QScrollBar*& scrollbar_y;
    QFrame*& status_bar;
    QLabel*& status_label;
    QString& bg_main;
    QString& bg_sidebar;
    QString& fg_main;
    QString& fg_sidebar;
    QString& cursor_color;
    std::map<QString, QString>& syntax_colors;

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

    // --- Plumbing ---------------------------------------------------------------------------
    Prompts prompts;
    std::function<bool(QIODevice&, const char*, qint64)> write_bytes;
    std::function<qint64(QIODevice&, char*, qint64)> read_bytes;
    std::unique_ptr<LazyStyler> styler;
    // Runs the given refreshes of the editor pane, in their fixed order.
    void refresh(Refreshes which);
    // Colours the window after a palette application: the pane, then the marks and a
    // highlighting pass.
    void paint_theme();
    // What a find dialog opened now needs of the program.
    FindContext find_context();
    // Whether an undo or redo of `step_bytes` has the memory it may take; the box that says it
    // has not (`verb` names the command).
    bool room_for_step(std::int64_t step_bytes) const;
    void say_no_room_for_step(std::int64_t step_bytes, const QString& verb);
    // New and Open show documents of their own; undo and redo walk through them.
    std::unique_ptr<DocumentHistory> history;
    void create_history();
    WindowEvents* window_events = nullptr;
    WindowKeys* window_keys = nullptr;  // the window's key handler, owned by the context
    // What the user does while a load or save runs, handed on at its end; owned by the context.
    HeldInput* held_input = nullptr;
    QMenu* context_menu = nullptr;  // the editing area's right-click menu

    // Whether the document text equals the text last loaded or saved.
    bool document_is_saved() const;
    // Wires the documents to the editing area, the history, the window and the prompts.
    void create_documents();
    // The commands that would change the document do nothing while a load or save runs.
    void hold_commands_while_working();
    std::vector<QAction*> changing_commands;
    // Rough speeds of this machine's undo and redo, from which a command tells beforehand
    // whether it may take over half a second: then it shows the wait cursor. The other edits'
    // speed is the pane's.
    qint64 undo_bytes_per_second = qint64(250) << 20;
    qint64 redo_bytes_per_second = qint64(120) << 20;

    // The seams of create_menu: the window's key handler, and the menus.
    void create_window_keys();
    QMenu* create_file_menu(QMenuBar* bar);
    QMenu* create_edit_menu(QMenuBar* bar);
    void create_format_menu(QMenuBar* bar);
    void create_tools_menu(QMenuBar* bar);
    void create_view_menu(QMenuBar* bar);
    void create_help_menu(QMenuBar* bar);
    // An item that runs `run` and then refreshes the status bar, which a menu item has no key
    // release to do.
    QAction* add_command(QMenu* menu, const QString& label, const QString& accelerator,
                         std::function<void()> run);

    void close_window();
    QStringList arguments;
};
