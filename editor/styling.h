// What the editor pane asks of the colouring: to hear of every change and view move before the
// window paints, and to make what is shown exact. The colouring itself lives with the
// appearance; the pane knows it only through this.
#pragma once

#include "editor/scintilla.h"

class Styling {
  public:
    virtual ~Styling() = default;
    // The component asks for colours up to `pos`.
    virtual void style_needed(Pos pos) = 0;
    // `length` bytes are about to be inserted (positive) or removed (negative) at `pos`.
    virtual void before_change(Pos pos, Pos length) = 0;
    // Colours what the changes since the last call left uncoloured.
    virtual void settle() = 0;
    // The view moved; says whether anything was coloured.
    virtual bool view_changed() = 0;
    // Makes everything on screen exact now (the highlighting pass).
    virtual void style_visible() = 0;
};
