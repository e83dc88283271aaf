// Running word and character totals of the document, kept from the editing component's
// before-change notifications, so that no refresh ever rescans the document.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/scintilla.h"

struct TextTotals {
    std::int64_t characters = 0;
    std::int64_t words = 0;
    bool operator==(const TextTotals&) const = default;
};

class ChangeTracker {
  public:
    explicit ChangeTracker(TextArea& area);

    // Wired to the component's notifications.
    void before_insert(Pos pos, Pos length);
    void before_delete(Pos pos, Pos length);

    // Folds the last change into the totals; its bytes are in place by the time any event or
    // the next notification runs.
    void settle();

    std::int64_t characters();
    std::int64_t words();

    // Recounts from the whole document (used once the component holds a new document).
    void recount();
    // The totals of the document shown, settled; and totals counted elsewhere for a document
    // about to be shown (kept with it while another one was shown, or counted as it was filled).
    TextTotals totals();
    void set_totals(const TextTotals& totals);

  private:
    // Word starts among the characters that begin in [begin, end), each judged against the
    // character before it in the document.
    std::int64_t word_starts(Pos begin, Pos end) const;
    // Whether the character before `pos` is whitespace (true at the start of the document).
    bool after_space(Pos pos) const;
    // The end of the character that starts at `pos` (pos itself at the end of the document).
    Pos char_end(Pos pos) const;

    TextArea& area;
    std::int64_t total_characters = 0;
    std::int64_t total_words = 0;
    enum class Pending { none, insert, erase } pending = Pending::none;
    Pos pending_pos = 0;
    Pos pending_length = 0;
};
