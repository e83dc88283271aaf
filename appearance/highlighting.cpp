// Keyword and comment colouring: the marks' colours.
#include "appearance/theme.h"
#include "core/appearance/highlight_scan.h"
#include "editor/scintilla.h"

void setup_highlighting(TextArea& area, const std::map<QString, QString>& syntax_colors) {
    // The marks' numbers fix the priority: the comment colour wins over the keyword colour,
    // and both keep the selection's background (they set only the text colour).
    const auto colour = [&](const char* name) {
        const auto it = syntax_colors.find(QLatin1String(name));
        return it == syntax_colors.end() ? std::string() : it->second.toStdString();
    };
    area.set_mark_colour(highlight_scan::style_keyword, colour("keyword"));
    area.set_mark_colour(highlight_scan::style_string, colour("string"));
    area.set_mark_colour(highlight_scan::style_comment, colour("comment"));
}
