/*
 * Undo and redo only move a cursor through one list of edits; the byte sums walk outward from it.
 */
#include "core/editor/undo_ledger.h"

void UndoLedger::record(Bytes bytes, std::uint64_t step) {
    edits.resize(done);
    edits.push_back({bytes, step});
    done = edits.size();
}

void UndoLedger::undone() {
    if (done > 0) --done;
}

void UndoLedger::redone() {
    if (done < edits.size()) ++done;
}

void UndoLedger::clear() {
    edits.clear();
    done = 0;
}

UndoLedger::Bytes UndoLedger::undo_bytes() const {
    Bytes sum = 0;
    // With steps 1, 2, 2 all done, the last two are summed; when done is 0, i > 0 fails before
    // edits[done - 1] is read.
    for (std::size_t i = done; i > 0 && edits[i - 1].step == edits[done - 1].step; --i)
        sum += edits[i - 1].bytes;
    return sum;
}

UndoLedger::Bytes UndoLedger::redo_bytes() const {
    Bytes sum = 0;
    for (std::size_t i = done; i < edits.size() && edits[i].step == edits[done].step; ++i)
        sum += edits[i].bytes;
    return sum;
}
