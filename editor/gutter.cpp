/*
 * Draws the line numbers by asking the text component which document line stands in each display
 * row, keeping only the rows painted last. A refresh first fits the width to the line count, then
 * compares freshly computed rows with the painted ones and repaints only when they differ. Changes
 * of font, colours or digit count request a repaint regardless.
 */
#include "editor/gutter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "editor/scintilla.h"

Gutter::Gutter(TextArea& a, QWidget* parent) : QWidget(parent), area(a) {
    setObjectName("line_numbers");
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Qt then erases nothing beforehand, so paintEvent must fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gutter::set_editor_font(const QFont& font) {
    setFont(font);
    set_width();
    update();
}

void Gutter::set_width() {
    setFixedWidth(shown_digits * QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) +
                  2 * margin);
}

void Gutter::fit_line_count() {
    int digits = 1;
    // 9999 is divided three times and gives 4 digits; 10000 gives 5, the first count to widen the
    // gutter.
    for (std::int64_t n = area.line_count(); n >= 10; n /= 10) ++digits;
    digits = std::max(digits, min_digits);
    if (digits == shown_digits) return;
    shown_digits = digits;
    set_width();
    update();
}

void Gutter::refresh() {
    fit_line_count();
    if (painted && rows() == painted_rows) return;
    update();
}

void Gutter::wheelEvent(QWheelEvent* event) {
    QWidget* view = area.viewport();
    // The viewport expects the position in its own coordinates, not the gutter's.
    const QPointF at = view->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                          event->source(), event->pointingDevice());
    QApplication::sendEvent(view, &forwarded);
    // A turn the viewport ignores stays ignored here, so Qt can still offer it to the parent.
    event->setAccepted(forwarded.isAccepted());
}

void Gutter::set_colours(const QColor& bg, const QColor& text) {
    background = bg;
    foreground = text;
    update();
}

std::vector<Gutter::Row> Gutter::rows() const {
    std::vector<Row> out;
    const int height = area.text_height();
    // Also guards the division by the row height below.
    if (height <= 0) return out;
    // The component's text starts at the top of its viewport, whose top edge lines up with ours.
    const int y_offset = area.viewport()->mapTo(area.widget()->window(), QPoint(0, 0)).y() -
                         mapTo(window(), QPoint(0, 0)).y();
    const std::int64_t first = area.first_visible_line();
    // The division drops a partial bottom row: 100 pixels at 16 a row give 6 + 2 = 8 rows.
    const std::int64_t count = this->height() / height + 2;
    const std::int64_t lines = area.line_count();
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t row = first + i;
        const std::int64_t line = area.doc_line_from_visible(row);
        if (line >= lines) break;
        if (area.visible_from_doc_line(line) != row) continue;  // a wrapped line's further rows
        out.push_back({y_offset + static_cast<int>(i) * height, line + 1});
    }
    return out;
}

void Gutter::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), background);
    painter.setPen(foreground);
    painter.setFont(font());
    // The same font as the text, so the same ascent puts both baselines on one height.
    const int ascent = QFontMetrics(font()).ascent();
    painter.setClipRect(rect());
    painted_rows = rows();
    // A part painted alone (an expose) says nothing about the rest.
    painted = event->rect().contains(rect());
    for (const Row& r : painted_rows)
        painter.drawText(margin, r.y + ascent, QString::number(r.number));
}
