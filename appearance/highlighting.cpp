// Keyword and comment colouring: the styles' colours, and the pass over what is shown.
#include "app/skerrin.h"
#include "appearance/highlight_scan.h"
#include "appearance/lazy_styler.h"
#include "editor/scintilla.h"

void Skerrin::setup_highlighting() {
    // Style numbers fix the priority: a byte carries one style, and the comment style wins
    // over the keyword style inside a comment.
    const std::string back = bg_main.toStdString();
    text_area->set_style_colours(highlight_scan::style_keyword,
                                 syntax_colors[QStringLiteral("keyword")].toStdString(), back);
    text_area->set_style_colours(highlight_scan::style_string,
                                 syntax_colors[QStringLiteral("string")].toStdString(), back);
    text_area->set_style_colours(highlight_scan::style_comment,
                                 syntax_colors[QStringLiteral("comment")].toStdString(), back);
}

void Skerrin::apply_highlighting() {
    // Lines off screen are styled when the editing area asks for them; those on screen are made
    // exact now.
    styler->style_visible();
}
