// The editor font (family and size) and word wrap.
#include <QFont>

#include "editor/gutter.h"
#include "editor/pane.h"

namespace {

constexpr int smallest_size = 8;
constexpr int largest_size = 40;

}  // namespace

// The editing area first, then the gutter, whose width follows the font.
void EditorPane::set_editor_font() {
    text_area->set_font(font_family.toStdString(), font_size);
    line_numbers->set_editor_font(QFont(font_family, font_size));
    text_area->show_caret_after_relayout();
}

void EditorPane::change_font(const QString& family) {
    font_family = family;
    set_editor_font();
    refresh(refresh::gutter);
}

void EditorPane::zoom_in() {
    if (font_size >= largest_size) return;
    ++font_size;
    set_editor_font();
    refresh(refresh::gutter);
}

void EditorPane::zoom_out() {
    if (font_size <= smallest_size) return;
    --font_size;
    set_editor_font();
    refresh(refresh::gutter);
}

void EditorPane::toggle_wrap(bool on) {
    word_wrap = on ? QStringLiteral("word") : QStringLiteral("none");
    text_area->set_wrap(on);
    text_area->show_caret_after_relayout();
    refresh(refresh::gutter);
}
