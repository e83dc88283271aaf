// The ledger of the undo history's step sizes, against scripts of edits, undos and redos.
#include "core/editor/undo_ledger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One move of a script: "r<bytes>:<step>" records an edit, "u" and "d" take one edit back or
// make it again, "c" clears the history.
struct Case {
    const char* name;
    std::vector<std::string> script;
    // The size of the step that the next undo would take back, not the sum of the history; redo is
    // the same for the next redo. Both are 0 when there is no such step.
    UndoLedger::Bytes undo;
    UndoLedger::Bytes redo;
};

// In "undo to the start" redo is 7 and not 16, because the next redo makes step 1 alone. In the
// row undone edit by edit, the edits of 1 and 2 bytes both belong to step 2 and add up to 3 on the
// redo side.
const Case cases[] = {
    {"empty", {}, 0, 0},
    {"one edit", {"r5:1"}, 5, 0},
    {"the edits of one step add up", {"r1000:1", "r1:1", "r3:1"}, 1004, 0},
    {"only the last step counts", {"r1000:1", "r1:2"}, 1, 0},
    {"a step undone edit by edit, as the component reports it",
     {"r1000:1", "r1:2", "r2:2", "u", "u"},
     1000,
     3},
    {"half a step undone leaves both halves", {"r7:1", "r9:1", "u"}, 7, 9},
    {"undo to the start", {"r7:1", "r9:2", "u", "u"}, 0, 7},
    {"redo makes the step again", {"r7:1", "r9:2", "u", "d"}, 9, 0},
    {"an edit after an undo drops what could be redone", {"r1000:1", "r5:2", "u", "r1:3"}, 1, 0},
    {"more undos than edits do nothing", {"r3:1", "u", "u", "u"}, 0, 3},
    {"more redos than undos do nothing", {"r3:1", "u", "d", "d"}, 3, 0},
    {"cleared", {"r3:1", "r4:2", "u", "c"}, 0, 0},
    {"a big step under small ones", {"r900:1", "r1:2", "r1:3", "u", "u"}, 900, 1},
};

class UndoLedgerTable : public ::testing::TestWithParam<Case> {};

// The sizes are read once, after the last move, so a row that must check a state in between needs
// its own shorter script.
TEST_P(UndoLedgerTable, GivesTheBytesOfTheNextUndoAndRedo) {
    UndoLedger ledger;
    for (const std::string& move : GetParam().script) {
        switch (move[0]) {
            case 'r': {
                const std::size_t colon = move.find(':');
                // For "r1000:1" the colon is at 5, so the 4 characters after the r give 1000 bytes
                // and the rest gives step 1.
                ledger.record(std::stoll(move.substr(1, colon - 1)),
                              std::stoull(move.substr(colon + 1)));
                break;
            }
            case 'u':
                ledger.undone();
                break;
            case 'd':
                ledger.redone();
                break;
            case 'c':
                ledger.clear();
                break;
        }
    }
    EXPECT_EQ(ledger.undo_bytes(), GetParam().undo);
    EXPECT_EQ(ledger.redo_bytes(), GetParam().redo);
}

INSTANTIATE_TEST_SUITE_P(Scripts, UndoLedgerTable, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in a test name,
                             // so "one edit" becomes one_edit; two rows must not differ in
                             // punctuation alone, or their names would collide. The cast is needed
                             // because isalnum is undefined for negative values other than EOF.
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
