#include "app/skerrin.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QIODevice>
#include <QIcon>
#include <QImageReader>
#include <QMainWindow>
#include <QTimer>

#include "app/accessible_names.h"
#include "app/file_drops.h"
#include "app/first_window_size.h"
#include "app/held_input.h"
#include "app/session_end.h"
#include "app/window_events.h"
#include "app/window_icon.h"
#include "app/window_keys.h"
#include "appearance/lazy_styler.h"
#include "appearance/theme.h"
#include "document/document_history.h"
#include "document/file_names.h"
#include "editor/pane.h"

Skerrin::Skerrin(QMainWindow* window, Setup setup)
    : documents(std::make_unique<Documents>()),
      context(std::make_unique<QObject>()),
      pane(std::make_unique<EditorPane>(window, context.get(),
                                        EditorPane::Hooks{
                                            .busy = [this] { return documents->working(); },
                                            .information_box =
                                                [this](const QString& title, const QString& text) {
                                                    prompts.information_box(title, text);
                                                },
                                        })),
      theme(std::make_unique<Theme>(context.get(), std::move(setup.read_system_theme),
                                    [this] { paint_theme(); })),
      root(window),
      current_file(documents->current_file),
      last_saved_content(documents->last_saved_content),
      font_family(pane->font_family),
      font_size(pane->font_size),
      word_wrap(pane->word_wrap),
      theme_mode(theme->theme_mode),
      current_applied_theme(theme->current_applied_theme),
      main_frame(pane->main_frame),
      line_numbers(pane->line_numbers),
      text_area(pane->text_area),
      scrollbar_y(pane->scrollbar_y),
      status_bar(pane->status_bar),
      status_label(pane->status_label),
      bg_main(theme->bg_main),
      bg_sidebar(theme->bg_sidebar),
      fg_main(theme->fg_main),
      fg_sidebar(theme->fg_sidebar),
      cursor_color(theme->cursor_color),
      syntax_colors(theme->syntax_colors),
      prompts(std::move(setup.prompts)),
      write_bytes(std::move(setup.write_bytes)),
      read_bytes(std::move(setup.read_bytes)),
      arguments(std::move(setup.arguments)) {
    fill_with_qt_dialogs(prompts, root);
    if (!write_bytes)
        write_bytes = [](QIODevice& device, const char* data, qint64 size) {
            return device.write(data, size) == size;
        };
    if (!read_bytes)
        read_bytes = [](QIODevice& device, char* data, qint64 size) {
            return device.read(data, size);
        };
    root->setWindowTitle(QStringLiteral("Skerrin"));
    size_first_window(root);

    font_family = QStringLiteral("Consolas");
    font_size = 12;
    word_wrap = QStringLiteral("none");
    theme_mode = QStringLiteral("system");
    current_applied_theme.reset();

    create_menu();
    create_widgets();
    create_history();
    create_documents();
    monitor_theme();
    update_status_bar();
    set_window_icon();

    window_events = new WindowEvents(root, context.get(), [this] { confirm_exit(); });
    // After the window's key handler, so that a press made during a work is held before the
    // handler could run its command out of turn.
    held_input = new HeldInput(
        context.get(), root, [this] { return documents->working(); },
        [this] { return documents->saving(); },
        [this](const QWidget* w) {
            return w == text_area->widget() || w == text_area->viewport();
        });
    // A file dropped on the window opens as through Open; not while a file is read or written.
    new FileDrops(context.get(), {root, text_area->viewport()}, [this](const QString& path) {
        if (!documents->working()) open_file_by_path(path);
    });
    guard_session_end(*this);
    name_for_screen_readers(*this);
    if (!arguments.isEmpty() && file_names::examine(arguments.first()).exists)
        open_file_by_path(arguments.first());
}

Skerrin::~Skerrin() {
    // Work on a worker ends first: a save reads the document's buffer.
    documents->shut_down();
    // Queued calls, the theme timer and the event filters end with the context, before any
    // member goes; the widgets hold references to the adapter and the trackers, so they go next.
    context.reset();
    history.reset();
    window_events = nullptr;
    window_keys = nullptr;
    held_input = nullptr;
    delete root->centralWidget();
}

void Skerrin::create_history() {
    history = std::make_unique<DocumentHistory>(
        *text_area,
        [this](DocumentHistory::Kept& kept) {
            kept.totals = pane->totals();
            kept.colouring = styler->take_state();
            kept.save_point = documents->save_point_digest;
        },
        [this](DocumentHistory::Kept& kept) {
            pane->set_totals(kept.totals);
            styler->restore_state(std::move(kept.colouring));
            kept.colouring.clear();
            documents->save_point_digest = kept.save_point;
        });
    text_area->on_new_edit = [this] { history->edit_coming(); };
}

void Skerrin::set_window_icon() {
    // No self-extracting package of this program exists, so no unpack folder comes first: the
    // working directory does, then the places an install puts the icon (find_window_icon says
    // the order).
    const QIcon icon =
        find_window_icon(QDir::currentPath(), QCoreApplication::applicationDirPath());
    if (!icon.isNull()) root->setWindowIcon(icon);
}

void Skerrin::close_window() {
    window_events->allow_close();
    // Closing the main window also closes every other window of the program (the find dialogs).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != root && w->isVisible()) w->close();
    if (!window_events->handling_close_request()) root->close();
}
