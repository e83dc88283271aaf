// Case-blind literal matching over UTF-8 text, with no widget: finding the next match, replacing
// every match, and the comparison of a selection with the search text.
//
// A stretch matches the search text when it has as many characters and each of its characters,
// put in lower case by the one-to-one Unicode mapping, equals the search text's character put in
// lower case the same way; a selection is compared with the search text by the same rule.
// Characters are read by the one rule of core/utf8.h, bytes that are not well-formed as U+FFFD.
// The text is read where it lies (the editing area keeps it in two pieces on either side of its
// gap); nothing lowers a copy of the document.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace matching {

// A text in at most two pieces, read as one: `first` then `second`.
struct Text {
    std::string_view first;
    std::string_view second;

    std::size_t size() const { return first.size() + second.size(); }
    // Bytes [begin, end), again in at most two pieces.
    Text slice(std::size_t begin, std::size_t end) const;
    void append_to(std::string& out) const;
};

// Byte positions of a match: [begin, end). Its length in bytes may differ from the search
// text's ("K" against the Kelvin sign, "i" against "İ").
struct Match {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Match&) const = default;
};

// A search text prepared for matching: its characters put in lower case one by one, and the
// first bytes that can begin a match.
class Needle {
  public:
    explicit Needle(std::string_view search);  // UTF-8
    bool empty() const { return lowered.empty(); }
    std::size_t characters() const { return lowered.size(); }

    // Whether a match begins at byte `pos` of `text`; if so, where it ends.
    std::optional<std::size_t> match_at(const Text& text, std::size_t pos) const;

  private:
    friend std::optional<Match> find(const Text&, const Needle&, std::size_t, std::size_t);
    std::vector<std::int32_t> lowered;
    std::array<bool, 256> starts{};  // lead bytes of the characters that lower to the first one
    std::vector<unsigned char> start_bytes;
};

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The first match that begins at a byte in [from, limit), scanning forward.
std::optional<Match> find(const Text& text, const Needle& needle, std::size_t from,
                          std::size_t limit = npos);

// The first match from `from` to the end, else the first from the start: one wrap, no more.
std::optional<Match> find_with_wrap(const Text& text, const Needle& needle, std::size_t from);

struct Replaced {
    std::string text;
    std::int64_t count = 0;
    bool too_long = false;  // the new text would pass the size limit; `text` is then partial
};

// The text with every match replaced, left to right and never overlapping; the replacement is
// not searched again. An empty needle replaces nothing. Stops as soon as the new text would be
// longer than `max_size` bytes.
Replaced replace_all(const Text& text, const Needle& needle, std::string_view replacement,
                     std::size_t max_size = npos);

// One edit of a replace all made in place: the stretch [begin, end) of the text, from the start
// of a match to the end of a match, and what stands there once every match in it is replaced.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
    std::int64_t count = 0;  // matches replaced in it
};

// The next edit of a replace all whose first match begins at `from` or later, or none: matches
// less than `join_gap` bytes apart go into one edit, with the unchanged text between them, as
// long as the edit's new text stays within `max_edit` bytes (its first match always goes in).
// Applied one after another, each from where the last one's new text ends, the edits give the
// text replace_all builds.
std::optional<Edit> next_edit(const Text& text, const Needle& needle, std::string_view replacement,
                              std::size_t from, std::size_t join_gap, std::size_t max_edit);

// The length the text would have with every match replaced, counted without building it.
std::size_t replaced_size(const Text& text, const Needle& needle, std::string_view replacement);

// Whether `selected` is, as a whole, one match of `needle`: by the same one-to-one rule as a find,
// so that every stretch "Найти" selects is one that "Заменить" replaces. Reads no more characters
// than the search text has, however long the selection.
bool is_whole_match(const Text& selected, const Needle& needle);

}  // namespace matching
