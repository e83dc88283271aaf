// One undo step around several edits of the program's own: undone together, and text typed
// afterwards does not join them (the component merges adjacent insertions otherwise). The step
// closes on every way out of the scope, an exception or an early return included; a step left
// open would swallow every later edit into it.
#pragma once

#include "editor/scintilla.h"

class UndoGroup {
  public:
    explicit UndoGroup(TextArea& area) : area(area) { area.begin_undo_group(); }
    ~UndoGroup() { area.end_undo_group(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

  private:
    TextArea& area;
};
