// The status bar and the statistics box.
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include "app/skerrin.h"
#include "editor/change_tracker.h"
#include "editor/scintilla.h"
#include "editor/utf8.h"

QString Skerrin::status_text() {
    const Pos caret = text_area->caret();
    const Pos line = text_area->line_from_position(caret);
    const Pos column = text_area->characters_between(text_area->line_start(line), caret);
    return QStringLiteral("Стр: %1 | Кол: %2 | Слов: %3 | Символов: %4")
        .arg(line + 1)
        .arg(column)
        .arg(change_tracker->words())
        .arg(change_tracker->characters());
}

void Skerrin::update_status_bar() {
    status_refresh_queued = false;
    const QString text = status_text();
    if (status_label->text() != text) status_label->setText(text);
}

void Skerrin::queue_status_refresh() {
    if (status_refresh_queued) return;
    status_refresh_queued = true;
    QTimer::singleShot(0, static_cast<QObject*>(root), [this] {
        if (status_refresh_queued) update_status_bar();
    });
}

void Skerrin::show_statistics() {
    std::int64_t spaces_and_breaks = 0;
    text_area->for_each_piece([&](std::string_view piece) {
        spaces_and_breaks += utf8::count_byte(piece, ' ') + utf8::count_byte(piece, '\n');
    });
    const std::int64_t characters = change_tracker->characters();
    const QString text = QStringLiteral(
                             "Аналитика документа:\n"
                             "---------------------------------\n"
                             "Строк: %1\n"
                             "Свод: %2\n"
                             "Символов (с пробелами): %3\n"
                             "Символов (без пробелов): %4\n")
                             .arg(text_area->line_count())
                             .arg(change_tracker->words())
                             .arg(characters)
                             .arg(characters - spaces_and_breaks);
    prompts.information_box(QStringLiteral("Статистика текста"), text);
}
