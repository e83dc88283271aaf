// The history of documents: New and Open show a document of their own instead of replacing the
// text of the one shown, and the one shown before stays as the step before, with its text, its
// undo history and its marks. Undo and redo walk one linear history: within the document shown
// while it has steps, then on to the one before (after) it, exactly as if New and Open had
// replaced the text as one edit each. Nothing is copied by New, Open, or undoing and redoing
// them, so each takes the same short time on 1 GB as on 1 KB.
#pragma once

#include <functional>
#include <vector>

#include "core/appearance/stretches.h"
#include "core/document/text_digest.h"
#include "editor/change_tracker.h"
#include "editor/scintilla.h"

class DocumentHistory {
  public:
    // What the program keeps beside each document while another one is shown, so that showing it
    // again rebuilds nothing: the counts behind the status bar, what is known of its colouring,
    // and the digest its save point stands for.
    struct Kept {
        TextTotals totals;
        stretches::Set colouring;
        text_digest::Digest save_point;
    };
    // `leave` fills the Kept of the document shown as it is left for another one; `enter` takes
    // what was kept of the one shown then.
    DocumentHistory(TextArea& area, std::function<void(Kept&)> leave,
                    std::function<void(Kept&)> enter);
    ~DocumentHistory();
    DocumentHistory(const DocumentHistory&) = delete;
    DocumentHistory& operator=(const DocumentHistory&) = delete;

    bool can_undo() const;
    bool can_redo() const;
    // One step back (forward): within the document shown, or to the document before (after) it,
    // shown as it was when it was left.
    void undo();
    void redo();

    // Shows `doc` (one hold of it handed over) as the next step, with the caret at the end of
    // its text and the view at its top. What could have been redone is gone, as after an edit.
    void push(TextArea::Document doc, Kept kept);
    // The document shown is about to record an edit: what lay ahead is gone, and the documents
    // ahead are given back at once.
    void edit_coming();

    std::size_t shown() const { return at; }
    std::size_t size() const { return entries.size(); }

  private:
    struct Entry {
        TextArea::Document doc;
        TextArea::ViewState view;  // with the steps of its own history to redo
        Kept kept;
    };
    void show(std::size_t slot);
    void drop_ahead();

    TextArea& area;
    std::function<void(Kept&)> leave, enter;
    std::vector<Entry> entries;
    std::size_t at = 0;
};
