// A set of disjoint byte stretches [begin, end), kept sorted and merged: the parts of the
// document that the editing component counts as coloured but that still need colouring.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace stretches {

struct Stretch {
    std::int64_t begin, end;
    bool operator==(const Stretch&) const = default;
};

using Set = std::vector<Stretch>;

// Adds [begin, end), merging it with the stretches it overlaps or touches.
inline void add(Set& set, std::int64_t begin, std::int64_t end) {
    if (end <= begin) return;
    auto first = std::lower_bound(set.begin(), set.end(), begin,
                                  [](const Stretch& s, std::int64_t at) { return s.end < at; });
    auto last = first;
    while (last != set.end() && last->begin <= end) {
        begin = std::min(begin, last->begin);
        end = std::max(end, last->end);
        ++last;
    }
    first = set.erase(first, last);
    set.insert(first, {begin, end});
}

// Removes [begin, end) from every stretch.
inline void remove(Set& set, std::int64_t begin, std::int64_t end) {
    if (end <= begin) return;
    Set out;
    out.reserve(set.size() + 1);
    for (const Stretch& s : set) {
        if (s.end <= begin || s.begin >= end) {
            out.push_back(s);
            continue;
        }
        if (s.begin < begin) out.push_back({s.begin, begin});
        if (s.end > end) out.push_back({end, s.end});
    }
    set = std::move(out);
}

// Removes everything at or after `pos`.
inline void drop_from(Set& set, std::int64_t pos) {
    while (!set.empty() && set.back().begin >= pos) set.pop_back();
    if (!set.empty()) set.back().end = std::min(set.back().end, pos);
}

// The parts of the set inside [begin, end).
inline Set within(const Set& set, std::int64_t begin, std::int64_t end) {
    Set out;
    for (const Stretch& s : set) {
        const std::int64_t b = std::max(s.begin, begin), e = std::min(s.end, end);
        if (b < e) out.push_back({b, e});
    }
    return out;
}

}  // namespace stretches
