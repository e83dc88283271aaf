// The document operations of Skerrin: the documents of document/ do the work, wired here to the
// editing area, the history, the window and the prompts.
#include <QAction>
#include <QMainWindow>
#include <QWidget>

#include "app/held_input.h"
#include "app/skerrin.h"
#include "app/window_events.h"
#include "document/document_history.h"
#include "editor/scintilla.h"

void Skerrin::create_documents() {
    DocumentsHost host;
    host.text_area = text_area.get();
    host.history = history.get();
    host.set_title = [this](const QString& title) { root->setWindowTitle(title); };
    host.refresh_after_new = [this] {
        update_line_numbers();
        update_status_bar();
    };
    host.refresh_after_load = [this] {
        apply_highlighting();
        update_line_numbers();
        update_status_bar();
    };
    host.close_window = [this] { close_window(); };
    host.work_changed = [this] { hold_commands_while_working(); };
    host.work_ended = [this] {
        if (held_input) held_input->release();
    };
    host.write_bytes = [this](QIODevice& device, const char* data, qint64 size) {
        return write_bytes(device, data, size);
    };
    host.read_bytes = [this] { return read_bytes; };
    // Each hook asks the program's own at the time of asking: tests replace them meanwhile.
    DocumentPrompts asks;
    asks.open_path = [this] { return prompts.open_path(); };
    asks.save_path = [this] { return prompts.save_path(); };
    asks.error_box = [this](const QString& title, const QString& text) {
        prompts.error_box(title, text);
    };
    asks.yes_no_cancel = [this](const QString& title, const QString& text) {
        switch (prompts.yes_no_cancel(title, text)) {
            case Prompts::Answer::yes:
                return DocumentPrompts::Answer::yes;
            case Prompts::Answer::no:
                return DocumentPrompts::Answer::no;
            case Prompts::Answer::cancel:
                break;
        }
        return DocumentPrompts::Answer::cancel;
    };
    asks.progress_start = [this](const QString& text) {
        if (prompts.progress_start) prompts.progress_start(text);
    };
    asks.progress_step = [this](int permille, bool cancellable) {
        return prompts.progress_step ? prompts.progress_step(permille, cancellable) : true;
    };
    asks.progress_end = [this] {
        if (prompts.progress_end) prompts.progress_end();
    };
    documents->attach(std::move(host), std::move(asks));
}

void Skerrin::hold_commands_while_working() {
    // While a file is read or written, the keys typed and the clicks in the text are held and
    // handed on at the end (held_input); the menu items that would change the document or start
    // other such work are off meanwhile, so that a click on one visibly does nothing; the rest
    // (copy, select all, the view, statistics, About, Exit) goes on.
    const bool on = !documents->working();
    for (QAction* action : changing_commands) action->setEnabled(on);
    // A find dialog's replacing would change the document: the dialogs wait too.
    for (QWidget* dialog : root->findChildren<QWidget*>(QStringLiteral("find_dialog")))
        if (dialog->isWindow()) dialog->setEnabled(on);
}

bool Skerrin::document_is_saved() const {
    return documents->document_is_saved();
}

void Skerrin::new_file() {
    documents->new_file();
}

void Skerrin::open_file() {
    documents->open_file();
}

void Skerrin::open_file_by_path(const QString& file_path) {
    documents->open_file_by_path(file_path);
}

void Skerrin::save_file() {
    documents->save_file();
}

void Skerrin::save_file_as() {
    documents->save_file_as();
}

void Skerrin::confirm_exit() {
    documents->confirm_exit();
}
