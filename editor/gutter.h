// The line-number gutter: paints the numbers of the rows on screen, each beside the first
// display row of its line, so its cost does not grow with the document.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <vector>

class TextArea;

class Gutter : public QWidget {
  public:
    Gutter(TextArea& area, QWidget* parent);

    struct Row {
        int y;                // top of the row, in the gutter's coordinates
        std::int64_t number;  // the document line, counted from 1
        bool operator==(const Row&) const = default;
    };
    // The numbered rows on screen now: wrapped continuation rows carry no number.
    std::vector<Row> rows() const;

    // As many widths of the digit 0 in the editor font as the line count has digits, at least 4,
    // plus the margins.
    void set_editor_font(const QFont& font);
    void set_colours(const QColor& background, const QColor& text);
    // Widens or narrows the gutter when the line count gains or loses a digit; otherwise costs
    // one look at the line count.
    void fit_line_count();
    // Fits the line count and repaints only if the rows on screen differ from those painted
    // last: a typed character that leaves them as they were costs no paint of the gutter.
    void refresh();

    static constexpr int margin = 4;
    static constexpr int min_digits = 4;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Scrolls the text as a turn over the editing area does; the gutter follows its view.
    void wheelEvent(QWheelEvent* event) override;

  private:
    void set_width();

    TextArea& area;
    std::vector<Row> painted_rows;
    bool painted = false;  // since the last change of size, font or colours
    int shown_digits = min_digits;
    QColor background;
    QColor foreground;
};
