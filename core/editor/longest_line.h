// The longest line of a text read piece by piece, in bytes without its LF: what the editing
// component will have to lay out in one go.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace text_stats {

class LongestLine {
  public:
    void add(std::string_view piece);
    std::int64_t longest() const { return std::max(longest_done, current); }
    std::int64_t breaks() const { return line_breaks; }  // the LFs seen

  private:
    std::int64_t longest_done = 0;
    std::int64_t current = 0;  // of the line still open at the end of what was added
    std::int64_t line_breaks = 0;
};

}  // namespace text_stats
