// Colours keywords and comments lazily: only the lines the editing area asks for or shows are
// coloured, and of a very long line only the part on screen, so a keystroke costs the same on
// 100 MB as on 10 KB. Marks depend on their own line only (a comment on what precedes it on the
// line), so colouring any stretch gives what a pass over the whole document gives there.
#pragma once

#include <vector>

#include "core/appearance/stretches.h"
#include "editor/scintilla.h"
#include "editor/styling.h"

class LazyStyler final : public Styling {
  public:
    explicit LazyStyler(TextArea& area);

    // The component asks for colours up to `pos` (from its end-styled position).
    void style_needed(Pos pos);
    // A change of text at `pos` is about to happen: `length` bytes inserted (positive) or
    // removed (negative).
    void before_change(Pos pos, Pos length);
    // Colours the lines changed since the last call, as the component would ask at its next
    // paint, and gives the component back the styled extent the change took from it: the marks
    // below the changed lines moved with their text and are still exact, so neither the paint
    // nor the key release colours them again (which would also repaint every line below).
    void settle();
    // The view moved: stretches skipped earlier that are now on screen are coloured. Says
    // whether anything was.
    bool view_changed();
    // Makes everything on screen exact now.
    void style_visible();

    // What is known of the colouring of the document shown, to be kept while another one is
    // shown, and given back with it: the component keeps the marks and the styled position in
    // each document, this the stretches still to colour.
    stretches::Set take_state() { return std::move(holes); }
    void restore_state(stretches::Set state) { holes = std::move(state); }

    // A request reaching further back than this above the view is not coloured there; that
    // stretch is remembered and coloured when it comes into view.
    void set_skip_threshold(Pos bytes) { skip_threshold = bytes; }
    // Of a line longer than `bytes` only the part on screen and `margin` bytes around it are
    // coloured.
    void set_long_line(Pos bytes, Pos margin) {
        long_line = bytes;
        long_line_margin = margin;
    }
    Pos long_line_length() const { return long_line; }
    // Marks further than this from the view are dropped (and made again when shown).
    void set_marks_kept(Pos bytes) { marks_kept = bytes; }

  private:
    // Colours the whole lines [first_line, last_line], or the shown part of long ones.
    void style_lines(Pos first_line, Pos last_line);
    // Makes the marks of the whole lines in [begin, end) exact.
    void colour_lines(Pos begin, Pos end);
    // Makes the marks of [begin, end) exact, a stretch of the line [line_begin, line_end).
    void colour_part(Pos line_begin, Pos line_end, Pos begin, Pos end);
    void apply(Pos begin, Pos end);
    // The part of a long line to colour now: what is shown, with a margin; empty when hidden.
    TextArea::Range shown_part_of_long(Pos line, Pos line_begin, Pos line_end) const;
    // Drops the marks far above and below the view: each mark costs the component memory (16
    // bytes or so), and a document coloured throughout held 1.2 times its size in them.
    void drop_far_marks();
    Pos first_shown_line() const;
    Pos last_shown_line() const;

    TextArea& area;
    std::vector<TextArea::Range> keyword_spans, comment_spans;
    Pos skip_threshold = 64 * 1024;
    Pos long_line = 16 * 1024;
    Pos long_line_margin = 2 * 1024;
    Pos marks_kept = 1024 * 1024;
    // What the component counts as coloured that still needs colouring.
    stretches::Set holes;
    // The changes not settled yet: the end of the last changed stretch and the styled extent to
    // give back, both where they stand after the changes; restore < 0 when there is none.
    bool changed = false;
    Pos changed_end = 0;
    Pos restore = -1;
};
