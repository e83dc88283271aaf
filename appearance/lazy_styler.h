// Colours keywords and comments lazily: only the lines the editing area asks for or shows are
// styled, so a keystroke costs the same on 100 MB as on 10 KB. Marks depend on their own line
// only, so styling any set of whole lines gives what a pass over the whole document gives.
#pragma once

#include <string>

#include "editor/scintilla.h"

class LazyStyler {
  public:
    explicit LazyStyler(TextArea& area);

    // The component asks for styles up to `pos` (from its end-styled position).
    void style_needed(Pos pos);
    // A change of text at `pos` is about to happen.
    void before_change(Pos pos);
    // The view moved: lines skipped earlier that are now on screen are styled.
    void view_changed();
    // Makes every line on screen exact now.
    void style_visible();

    // A request reaching further back than this above the view is not styled there; that
    // stretch is remembered and styled when it comes into view.
    void set_skip_threshold(Pos bytes) { skip_threshold = bytes; }

  private:
    void style_lines(Pos first_line, Pos last_line);
    Pos first_shown_line() const;
    Pos last_shown_line() const;

    TextArea& area;
    std::string styles;
    Pos skip_threshold = 256 * 1024;
    // The stretch the component counts as styled that still needs styling (empty if begin >= end).
    Pos hole_begin = 0;
    Pos hole_end = 0;
};
