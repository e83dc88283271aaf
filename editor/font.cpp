// The editor font (family and size) and word wrap.
#include <QFont>

#include "app/skerrin.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"

namespace {

// The editing area first, then the gutter, whose width follows the font.
void set_editor_font(Skerrin& app) {
    app.text_area->set_font(app.font_family.toStdString(), app.font_size);
    app.line_numbers->set_editor_font(QFont(app.font_family, app.font_size));
}

constexpr int smallest_size = 8;
constexpr int largest_size = 40;

}  // namespace

void Skerrin::change_font(const QString& family) {
    font_family = family;
    set_editor_font(*this);
    update_line_numbers();
}

void Skerrin::zoom_in() {
    if (font_size >= largest_size) return;
    ++font_size;
    set_editor_font(*this);
    update_line_numbers();
}

void Skerrin::zoom_out() {
    if (font_size <= smallest_size) return;
    --font_size;
    set_editor_font(*this);
    update_line_numbers();
}

void Skerrin::toggle_wrap(bool on) {
    word_wrap = on ? QStringLiteral("word") : QStringLiteral("none");
    text_area->set_wrap(on);
    update_line_numbers();
}
