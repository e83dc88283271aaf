// Whether memory can be had before the editing component is asked to take it: after a failed
// allocation inside the component its buffers are unsafe (a split vector records its new size
// before it allocates), so a command asks here first and refuses while nothing has changed.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

namespace memory_probe {

// Whether blocks of these sizes can all be had at once. They are asked for and given back
// untouched, which costs no time whatever their size.
bool available(std::initializer_list<std::size_t> blocks);

// Tests: decides instead of the allocator, from the sum of the blocks asked for; empty, the
// allocator decides again.
void set_decider(std::function<bool(std::size_t total)> decider);

}  // namespace memory_probe
