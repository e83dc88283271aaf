// Keyword and comment colouring: the marks' colours, and the pass over what is shown.
#include "app/skerrin.h"
#include "appearance/lazy_styler.h"
#include "core/appearance/highlight_scan.h"
#include "editor/scintilla.h"

void Skerrin::setup_highlighting() {
    // The marks' numbers fix the priority: the comment colour wins over the keyword colour,
    // and both keep the selection's background (they set only the text colour).
    text_area->set_mark_colour(highlight_scan::style_keyword,
                               syntax_colors[QStringLiteral("keyword")].toStdString());
    text_area->set_mark_colour(highlight_scan::style_string,
                               syntax_colors[QStringLiteral("string")].toStdString());
    text_area->set_mark_colour(highlight_scan::style_comment,
                               syntax_colors[QStringLiteral("comment")].toStdString());
}

void Skerrin::apply_highlighting() {
    // Lines off screen are coloured when the editing area asks for them; those on screen are
    // made exact now.
    styler->style_visible();
}
