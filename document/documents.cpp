// New, open, save, save as, the title and the exit guard.
#include <QMainWindow>
#include <QSaveFile>
#include <cstring>
#include <new>

#include "app/skerrin.h"
#include "document/file_format.h"
#include "document/file_io.h"
#include "document/save_stream.h"
#include "editor/scintilla.h"

namespace {

const QString error_title = QStringLiteral("Ошибка");
const QString load_failed = QStringLiteral("Не удалось открыть файл:\n");
const QString save_failed = QStringLiteral("Не удалось сохранить файл:\n");

// Room left in the buffers after a load. The component grows its text and style buffers only
// when their gap is used up, by copying both into fresh memory: inserted whole into an empty
// buffer, a document gets a gap of 8 bytes, and the 8th key typed after opening 100 MB copied
// 200 MB (0.2 s frozen, peak memory from 4.2 to 5.4 times the file). Made while the buffers are
// empty, the room costs no copy; a sixteenth (6 MB on 100 MB) outlasts any typing.
Pos edit_room(std::size_t length) {
    return static_cast<Pos>(length / 16 + 4096);
}

// Replaces the whole text of `area` by `text`, leaving the caret after it and the first line at
// the top of the view. The removal and the insertion are edits like any other, so undo brings
// the old text back.
void show_loaded_text(TextArea& area, std::string_view text) {
    // One undo step of its own: the component would otherwise merge text typed at the end of the
    // loaded text into the load, and one undo would take back both.
    area.begin_undo_group();
    area.clear_all();
    // The room must exceed what is inserted, as the component regrows a gap no larger than the
    // insertion: room of just the text's size peaked at 6.8 times the file, room made after the
    // insertion (copying the buffers once more) at 5.2, and this at 4.3. A failed allocation in
    // here is not caught: the component's buffer counts its new room before allocating it, so it
    // is not safe to go on using after one.
    if (!text.empty()) area.reserve(static_cast<Pos>(text.size()) + edit_room(text.size()));
    area.add_text(text);
    area.end_undo_group();
    area.set_first_visible_line(0);
}

// A copy of the text of `area`. Throws std::bad_alloc when there is no memory for it.
QByteArray copy_of(const TextArea& area) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(area.length()));
    area.for_each_piece([&](std::string_view piece) {
        out.append(piece.data(), static_cast<qsizetype>(piece.size()));
    });
    return out;
}

// After a write that succeeded, the text written becomes the saved text. The old copy is let go
// first, so the two never stand side by side in memory. Without memory for the new one the saved
// text stays empty: the file holds the text, but a document that is not empty counts as modified,
// so the exit guard asks once more rather than let anything go unsaved.
void remember_written_text(QByteArray& saved, const TextArea& area) {
    saved = QByteArray();
    try {
        saved = copy_of(area);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void Skerrin::set_title_for(const QString& path) {
    root->setWindowTitle(QStringLiteral("Skerrin - ") +
                         QString::fromStdString(file_format::base_name(path.toStdString())));
}

void Skerrin::new_file() {
    text_area->clear_all();
    current_file.reset();
    last_saved_content.clear();
    root->setWindowTitle(QStringLiteral("Skerrin - Новый файл"));
    update_line_numbers();
    update_status_bar();
}

void Skerrin::open_file() {
    if (const auto path = prompts.open_path()) open_file_by_path(*path);
}

void Skerrin::open_file_by_path(const QString& file_path) {
    QByteArray data;
    QString error;
    if (!file_io::read_whole_file(file_path, TextArea::max_length, data, error) ||
        !file_io::decode_document(data, error)) {
        prompts.error_box(error_title, load_failed + error);
        return;
    }
    show_loaded_text(*text_area, {data.constData(), static_cast<std::size_t>(data.size())});
    current_file = file_path;
    last_saved_content = std::move(data);
    set_title_for(file_path);
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
}

QByteArray Skerrin::document_text() const {
    return copy_of(*text_area);
}

bool Skerrin::document_equals(const QByteArray& text) const {
    if (text_area->length() != text.size()) return false;
    bool equal = true;
    qsizetype offset = 0;
    text_area->for_each_piece([&](std::string_view piece) {
        if (equal && std::memcmp(piece.data(), text.constData() + offset, piece.size()) != 0)
            equal = false;
        offset += static_cast<qsizetype>(piece.size());
    });
    return equal;
}

bool Skerrin::write_file(const QString& path, QString& error) {
    // The old file is replaced only once every byte of the new one is written and flushed, so a
    // failure leaves it as it was. Where no file can be made beside it (a folder the user may not
    // write to, holding a file the user may), it is written in place instead, as a plain write
    // would; a failure part-way then leaves it partly written.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    try {
        if (!file.open(QIODevice::WriteOnly)) {
            error = file_io::device_error(file);
            return false;
        }
        const std::string_view separator = file_format::platform_line_separator();
        std::string scratch;
        bool ok = true;
        text_area->for_each_piece([&](std::string_view piece) {
            ok = ok &&
                 save_stream::stream_with_separator(
                     piece, separator, scratch, [&](std::string_view block) {
                         return write_bytes(file, block.data(), static_cast<qint64>(block.size()));
                     });
        });
        if (!ok) {
            error = file_io::device_error(file);
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            error = file_io::device_error(file);
            return false;
        }
    } catch (const std::bad_alloc&) {
        if (file.isOpen()) file.cancelWriting();
        error = file_io::out_of_memory_saving();
        return false;
    }
    return true;
}

void Skerrin::save_file() {
    if (!current_file || current_file->isEmpty()) {
        save_file_as();
        return;
    }
    QString error;
    if (!write_file(*current_file, error)) {
        prompts.error_box(error_title, save_failed + error);
        return;
    }
    remember_written_text(last_saved_content, *text_area);
}

void Skerrin::save_file_as() {
    const auto path = prompts.save_path();
    if (!path) return;
    QString error;
    if (!write_file(*path, error)) {
        prompts.error_box(error_title, save_failed + error);
        return;
    }
    current_file = *path;
    set_title_for(*path);
    remember_written_text(last_saved_content, *text_area);
}

void Skerrin::confirm_exit() {
    if (document_equals(last_saved_content)) {
        close_window();
        return;
    }
    switch (prompts.yes_no_cancel(QStringLiteral("Выход из Skerrin"),
                                  QStringLiteral("Вы хотите сохранить изменения в файле?"))) {
        case Prompts::Answer::yes:
            save_file();
            if (document_equals(last_saved_content)) close_window();
            break;
        case Prompts::Answer::no:
            close_window();
            break;
        case Prompts::Answer::cancel:
            break;
    }
}
