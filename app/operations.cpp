// The operations that belong to a subsystem, each handed to the object that owns it, and the
// refreshes the program's own commands run.
#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QWidget>

#include "app/skerrin.h"
#include "appearance/lazy_styler.h"
#include "appearance/theme.h"
#include "appearance/title_bar.h"
#include "core/editor/case_mapping.h"
#include "document/document_history.h"
#include "editor/memory_probe.h"
#include "editor/pane.h"
#include "editor/wait_cursor.h"
#include "search/find_dialog.h"

std::string Skerrin::get_system_theme() {
    return theme->get_system_theme();
}

void Skerrin::monitor_theme() {
    theme->monitor_theme();
}

void Skerrin::set_theme_mode(const QString& mode) {
    theme->set_theme_mode(mode);
}

void Skerrin::apply_theme(const QString& theme_name) {
    theme->apply_theme(theme_name);
}

void Skerrin::paint_theme() {
    set_dark_title_bar(*root, current_applied_theme == QStringLiteral("dark"));
    pane->set_colours({bg_main, bg_sidebar, fg_main, fg_sidebar, cursor_color});
    setup_highlighting();
    apply_highlighting();
}

// The order is fixed: text_area must exist once pane->create() returns, because the styler is
// built on it, and wire_events needs the finished styler.
void Skerrin::create_widgets() {
    pane->create();
    styler = std::make_unique<LazyStyler>(*text_area);
    pane->wire_events(*styler);
    apply_theme(QStringLiteral("dark"));
    update_line_numbers();
    text_area->widget()->setFocus();
}

void Skerrin::refresh(Refreshes which) {
    pane->refresh(which);
}

void Skerrin::sync_scroll() {
    pane->sync_scroll();
}

void Skerrin::on_text_click() {
    pane->on_text_click();
}

void Skerrin::update_status_bar() {
    pane->update_status_bar();
}

void Skerrin::update_line_numbers() {
    pane->update_line_numbers();
}

void Skerrin::change_font(const QString& family) {
    pane->change_font(family);
}

void Skerrin::zoom_in() {
    pane->zoom_in();
}

void Skerrin::zoom_out() {
    pane->zoom_out();
}

void Skerrin::toggle_wrap(bool on) {
    pane->toggle_wrap(on);
}

bool Skerrin::select_all() {
    return pane->select_all();
}

bool Skerrin::copy_text() {
    return pane->copy_text();
}

bool Skerrin::cut_text() {
    return pane->cut_text();
}

bool Skerrin::paste_text() {
    return pane->paste_text();
}

// A step taken back or made again may insert its text anew, for which the component may need a
// new buffer beside the old one; it cannot fail to get it safely, so the memory is asked for
// first.
bool Skerrin::room_for_step(std::int64_t step_bytes) const {
    const auto length = std::size_t(text_area->length()), step = std::size_t(step_bytes);
    return memory_probe::available({length + step + length / 6 + (std::size_t(1) << 20), step});
}

void Skerrin::say_no_room_for_step(std::int64_t step_bytes, const QString& verb) {
    prompts.information_box(QStringLiteral("Ошибка"),
                            QStringLiteral("Не хватает памяти, чтобы %1 последнее действие "
                                           "(%2 МБ): документ не изменился.")
                                .arg(verb)
                                .arg((step_bytes >> 20) + 1));
}

bool Skerrin::undo_action() {
    if (!history->can_undo()) return true;
    // A step back to the document shown before a New or Open takes no time; a step of the
    // document's own history may be long (a big paste or replacement taken back).
    {
        // The wait cursor comes first: asking for the memory of a long step takes time itself.
        const WaitCursor wait(root,
                              may_be_long(text_area->undo_step_bytes(), undo_bytes_per_second));
        if (room_for_step(text_area->undo_step_bytes())) {
            history->undo();
            refresh(refresh::all);
            return true;
        }
    }
    say_no_room_for_step(text_area->undo_step_bytes(), QStringLiteral("отменить"));
    return true;
}

bool Skerrin::redo_action() {
    if (!history->can_redo()) return true;
    {
        const WaitCursor wait(root,
                              may_be_long(text_area->redo_step_bytes(), redo_bytes_per_second));
        if (room_for_step(text_area->redo_step_bytes())) {
            history->redo();
            refresh(refresh::all);
            return true;
        }
    }
    say_no_room_for_step(text_area->redo_step_bytes(), QStringLiteral("повторить"));
    return true;
}

void Skerrin::convert_to_upper() {
    pane->convert_case(case_mapping::Case::upper);
}

void Skerrin::convert_to_lower() {
    pane->convert_case(case_mapping::Case::lower);
}

void Skerrin::show_find_replace_dialog() {
    FindDialog::open(find_context());
}

// Built anew for each opening of the dialog, so it carries the colours set at that time. The
// callbacks capture this and must not be called once this object is gone.
FindContext Skerrin::find_context() {
    return {
        .window = root,
        .lifetime = context.get(),
        .area = text_area.get(),
        .background = bg_sidebar,
        .text = fg_main,
        .information_box =
            [this](QWidget* owner, const QString& title, const QString& text) {
                prompts.owned_information_box(owner, title, text);
            },
        .may_be_long =
            [this](std::int64_t bytes) { return may_be_long(bytes, pane->edit_bytes_per_second); },
        .replaced_all = [this] { apply_highlighting(); },
    };
}

void Skerrin::show_statistics() {
    pane->show_statistics();
}

void Skerrin::setup_highlighting() {
    ::setup_highlighting(*text_area, syntax_colors);
}

// Asks for the highlighting alone, where undo and redo ask for refresh::all.
void Skerrin::apply_highlighting() {
    refresh(refresh::highlighting);
}

void Skerrin::on_key_release() {
    pane->on_key_release();
}
