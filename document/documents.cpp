// New, open, save, save as, the title and the exit guard.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSaveFile>
#include <cstring>
#include <new>

#include "app/skerrin.h"
#include "document/file_format.h"
#include "editor/scintilla.h"

namespace {

const QString error_title = QStringLiteral("Ошибка");

QString file_error(const QFileDevice& file) {
    return file.errorString().isEmpty() ? QStringLiteral("Unknown error") : file.errorString();
}

// Reads the whole file into `out`; on failure gives the reason.
bool read_whole_file(const QString& path, QByteArray& out, QString& error) {
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("Is a directory");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file_error(file);
        return false;
    }
    if (file.size() > TextArea::max_length) {
        error = QStringLiteral("File too large: %1 bytes, at most %2 can be edited")
                    .arg(file.size())
                    .arg(TextArea::max_length);
        return false;
    }
    try {
        QByteArray data(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
        qint64 filled = 0;
        while (filled < data.size()) {
            const qint64 got = file.read(data.data() + filled, data.size() - filled);
            if (got < 0) {
                error = file_error(file);
                return false;
            }
            if (got == 0) break;  // the file shrank while being read
            filled += got;
        }
        data.truncate(static_cast<qsizetype>(filled));
        // Files that report no size (pipes, /proc) or that grew are read on to their end.
        char block[64 * 1024];
        for (;;) {
            const qint64 got = file.read(block, sizeof block);
            if (got < 0) {
                error = file_error(file);
                return false;
            }
            if (got == 0) break;
            if (data.size() + got > TextArea::max_length) {
                error = QStringLiteral("File too large: at most %1 bytes can be edited")
                            .arg(TextArea::max_length);
                return false;
            }
            data.append(block, static_cast<qsizetype>(got));
        }
        out = std::move(data);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Not enough memory to load the file");
        return false;
    }
    return true;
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
    if (!read_whole_file(file_path, data, error)) {
        prompts.error_box(error_title, QStringLiteral("Не удалось открыть файл:\n") + error);
        return;
    }
    if (const auto bad =
            file_format::find_utf8_error({data.constData(), std::size_t(data.size())})) {
        prompts.error_box(error_title, QStringLiteral("Не удалось открыть файл:\n") +
                                           QString::fromStdString(bad->description));
        return;
    }
    data.truncate(static_cast<qsizetype>(
        file_format::normalise_line_breaks(data.data(), static_cast<std::size_t>(data.size()))));

    text_area->clear_all();
    text_area->add_text({data.constData(), static_cast<std::size_t>(data.size())});
    // The caret stays after the inserted text; the view shows the first line.
    text_area->set_first_visible_line(0);
    current_file = file_path;
    last_saved_content = std::move(data);
    set_title_for(file_path);
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
}

QByteArray Skerrin::document_text() const {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(text_area->length()));
    text_area->for_each_piece([&](std::string_view piece) {
        out.append(piece.data(), static_cast<qsizetype>(piece.size()));
    });
    return out;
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

bool Skerrin::write_file(const QString& path, const QByteArray& text, QString& error) {
    // The old file is replaced only once every byte of the new one is written and flushed; a
    // failure anywhere leaves it as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file_error(file);
        return false;
    }
    const std::string_view separator = file_format::platform_line_separator();
    const std::string_view all(text.constData(), static_cast<std::size_t>(text.size()));
    bool ok = true;
    if (separator == "\n") {
        ok = write_bytes(file, all.data(), static_cast<qint64>(all.size()));
    } else {
        std::string chunk;
        constexpr std::size_t step = 1 << 20;
        for (std::size_t at = 0; ok && at < all.size(); at += step) {
            chunk.clear();
            file_format::append_with_separator(chunk, all.substr(at, step), separator);
            ok = write_bytes(file, chunk.data(), static_cast<qint64>(chunk.size()));
        }
    }
    if (!ok) {
        error = file_error(file);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file_error(file);
        return false;
    }
    return true;
}

void Skerrin::save_file() {
    if (!current_file || current_file->isEmpty()) {
        save_file_as();
        return;
    }
    const QByteArray text = document_text();
    QString error;
    if (!write_file(*current_file, text, error)) {
        prompts.error_box(error_title, QStringLiteral("Не удалось сохранить файл:\n") + error);
        return;
    }
    last_saved_content = text;
}

void Skerrin::save_file_as() {
    const auto path = prompts.save_path();
    if (!path) return;
    const QByteArray text = document_text();
    QString error;
    if (!write_file(*path, text, error)) {
        prompts.error_box(error_title, QStringLiteral("Не удалось сохранить файл:\n") + error);
        return;
    }
    current_file = *path;
    last_saved_content = text;
    set_title_for(*path);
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
