#include "editor/change_tracker.h"

#include "core/editor/text_stats.h"
#include "core/utf8.h"

ChangeTracker::ChangeTracker(TextArea& a) : area(a) {
    recount();
}

Pos ChangeTracker::char_end(Pos pos) const {
    return pos >= area.length() ? pos : area.position_after(pos);
}

bool ChangeTracker::after_space(Pos pos) const {
    if (pos <= 0) return true;
    const Pos prev = area.position_before(pos);
    return text_stats::is_whitespace(utf8::decode(area.view(prev, pos), 0).code_point);
}

std::int64_t ChangeTracker::word_starts(Pos begin, Pos end) const {
    if (end <= begin) return 0;
    return text_stats::count_word_starts(area.view(begin, end), after_space(begin));
}

void ChangeTracker::before_insert(Pos pos, Pos length) {
    settle();
    // The character now at `pos` may stop (or start) being a word start once text stands
    // before it; it is counted again, with the inserted text, when the change settles.
    total_words -= word_starts(pos, char_end(pos));
    pending = Pending::insert;
    pending_pos = pos;
    pending_length = length;
}

void ChangeTracker::before_delete(Pos pos, Pos length) {
    settle();
    const Pos end = pos + length;
    if (pos == 0 && end == area.length()) {
        // Everything goes (a cut after select all): nothing is left to count, and reading it all
        // would cost two passes over the text and the move of the buffer's gap to an end, 0.6 s
        // of a cut of 1 GB.
        total_words = 0;
        total_characters = 0;
        pending = Pending::none;
        return;
    }
    total_words -= word_starts(pos, char_end(end));
    total_characters -= text_stats::count_characters(area.view(pos, end));
    pending = Pending::erase;
    pending_pos = pos;
    pending_length = 0;
}

void ChangeTracker::settle() {
    switch (pending) {
        case Pending::none:
            return;
        case Pending::insert: {
            // One reading of the inserted text (a whole block of a file being loaded) gives both
            // totals; the character after it counts for its word start only.
            const Pos end = pending_pos + pending_length;
            const Pos after = char_end(end);
            if (after > pending_pos) {
                const auto counts =
                    text_stats::count_text(area.view(pending_pos, after), after_space(pending_pos));
                total_characters +=
                    counts.characters - text_stats::count_characters(area.view(end, after));
                total_words += counts.word_starts;
            }
            break;
        }
        case Pending::erase:
            total_words += word_starts(pending_pos, char_end(pending_pos));
            break;
    }
    pending = Pending::none;
}

std::int64_t ChangeTracker::characters() {
    settle();
    return total_characters;
}

std::int64_t ChangeTracker::words() {
    settle();
    return total_words;
}

void ChangeTracker::recount() {
    text_stats::PieceCounter counter;
    area.for_each_piece([&](std::string_view piece) { counter.add(piece); });
    const text_stats::Counts counts = counter.finish();
    set_totals({counts.characters, counts.word_starts});
}

TextTotals ChangeTracker::totals() {
    settle();
    return {total_characters, total_words};
}

void ChangeTracker::set_totals(const TextTotals& totals) {
    pending = Pending::none;
    total_characters = totals.characters;
    total_words = totals.words;
}
