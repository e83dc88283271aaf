#include "document/document_history.h"

DocumentHistory::DocumentHistory(TextArea& a, std::function<void(Kept&)> on_leave,
                                 std::function<void(Kept&)> on_enter)
    : area(a), leave(std::move(on_leave)), enter(std::move(on_enter)) {
    const TextArea::Document doc = area.document();
    area.hold(doc);
    entries.push_back({doc, {}, {}});
}

DocumentHistory::~DocumentHistory() {
    // The view keeps its hold of the document shown.
    for (const Entry& e : entries) area.release(e.doc);
}

bool DocumentHistory::can_undo() const {
    return area.can_undo() || at > 0;
}

bool DocumentHistory::can_redo() const {
    return area.can_redo() || at + 1 < entries.size();
}

void DocumentHistory::undo() {
    if (area.can_undo())
        area.undo();
    else if (at > 0) {
        show(at - 1);
    }
}

void DocumentHistory::redo() {
    if (area.can_redo()) {
        area.redo();
    } else if (at + 1 < entries.size()) {
        // The document ahead was left at its start, every step of it undone.
        show(at + 1);
    }
}

void DocumentHistory::show(std::size_t slot) {
    leave(entries[at].kept);
    entries[at].view = area.leave_document();
    at = slot;
    area.show_document(entries[at].doc, std::move(entries[at].view));
    enter(entries[at].kept);
}

void DocumentHistory::push(TextArea::Document doc, Kept kept) {
    // A New or Open is an edit of the history: what could be redone in the document left is
    // gone too.
    drop_ahead();
    area.forget_redo();
    entries.push_back({doc, {}, std::move(kept)});
    show(entries.size() - 1);
    // The caret after the text, the first line at the top.
    const Pos end = area.length();
    area.move_caret_keeping_view(end);
    area.set_first_visible_line(0);
}

void DocumentHistory::edit_coming() {
    drop_ahead();
}

void DocumentHistory::drop_ahead() {
    while (entries.size() > at + 1) {
        area.release(entries.back().doc);
        entries.pop_back();
    }
}
