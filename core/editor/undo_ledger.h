// What each step of the editing component's undo history holds, in bytes, so that a command can
// tell beforehand whether undoing or redoing it is long work: the component itself says only
// whether there is a step. Kept from the component's before-change notifications, which come one
// for each insertion or deletion its history records, an undo's and a redo's included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UndoLedger {
  public:
    using Bytes = std::int64_t;

    // An edit made now, neither an undo nor a redo, of `bytes`, part of the step `step` (edits
    // of one step share it). It drops whatever could have been redone, as the history does.
    void record(Bytes bytes, std::uint64_t step);
    // One recorded edit taken back by an undo, or made again by a redo.
    void undone();
    void redone();
    void clear();

    // The bytes of the step that an undo (a redo) would take back (make again); 0 for none.
    Bytes undo_bytes() const;
    Bytes redo_bytes() const;

  private:
    struct Edit {
        Bytes bytes;
        std::uint64_t step;
    };
    std::vector<Edit> edits;
    std::size_t done = 0;  // edits[0, done) can be undone, the rest redone
};
