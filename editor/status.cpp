// The status bar and the statistics box.
#include "editor/pane.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>

#include "core/editor/text_stats.h"
#include "core/utf8.h"
#include "editor/change_tracker.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"

namespace {
// Holds the status label alone. A label's new text asks its parent's layout to run again, and
// every layout above it up to the main window's with it: about a tenth of a typed key's work in
// the window (perf under Xvfb). Here the request reaches this cell, which has no layout; the
// bar's layout hears of the label's size only when the text's length changes, since the digits
// of the UI fonts are of one width.
class StatusCell : public QWidget {
  public:
    StatusCell(QWidget* parent) : QWidget(parent) {}
    QLabel* label = nullptr;
    QSize sizeHint() const override { return label->sizeHint(); }
    // The text sets no minimum width on the window: in a narrow window its end is cut off.
    QSize minimumSizeHint() const override { return {1, label->minimumSizeHint().height()}; }

  protected:
    void resizeEvent(QResizeEvent*) override { label->setGeometry(rect()); }
};
}  // namespace

void EditorPane::create_status_bar() {
    QWidget* central = root->centralWidget();
    status_bar = new QFrame(central);
    status_bar->setObjectName("status_bar");
    status_bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_bar->setLineWidth(1);
    status_bar->setAutoFillBackground(true);
    status_bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* status_row = new QHBoxLayout(status_bar);
    status_row->setContentsMargins(0, 0, 0, 0);
    status_row->setSpacing(0);
    auto* cell = new StatusCell(status_bar);
    status_label = new QLabel(QStringLiteral("Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0"), cell);
    cell->label = status_label;
    status_label->setObjectName("status_label");
    status_label->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    status_label->setContentsMargins(10, 2, 10, 2);
    status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_label->setAutoFillBackground(true);
    status_label->setMinimumWidth(1);
    status_row->addWidget(cell);
    status_row->addStretch(1);
    static_cast<QBoxLayout*>(central->layout())->addWidget(status_bar, 0);
}

QString EditorPane::status_text() {
    const Pos caret = text_area->caret();
    const Pos line = text_area->line_from_position(caret);
    // Counted here rather than by the component, which steps character by character: on a line
    // of megabytes that was most of a key release.
    Pos column = 0;
    text_area->for_each_piece(text_area->line_start(line), caret, [&](std::string_view piece) {
        column += text_stats::count_characters(piece);
    });
    return QStringLiteral("Стр: %1 | Кол: %2 | Слов: %3 | Символов: %4")
        .arg(line + 1)
        .arg(column)
        .arg(change_tracker->words())
        .arg(change_tracker->characters());
}

void EditorPane::update_status_bar() {
    status_refresh_queued = false;
    const QString text = status_text();
    const QString shown = status_label->text();
    if (shown == text) return;
    status_label->setText(text);
    if (text.size() == shown.size()) return;
    // Only a text of another length can need another width (the digits of the UI fonts are of
    // one width), and measuring it costs a third of a typed key's handling.
    status_label->parentWidget()->updateGeometry();
    // The layout would widen the label only at its next turn of the event loop; during a long
    // load the windows repaint before that, and a figure that gained a digit lost its last one.
    if (text.size() > shown.size() && status_label->width() < status_label->sizeHint().width())
        status_bar->layout()->activate();
}

void EditorPane::queue_status_refresh() {
    if (status_refresh_queued) return;
    status_refresh_queued = true;
    // Normally settled before the window paints; this is for changes that paint nothing.
    QTimer::singleShot(0, context, [this] {
        if (status_refresh_queued) settle_changes();
    });
}

void EditorPane::show_statistics() {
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
    hooks.information_box(QStringLiteral("Статистика текста"), text);
}
