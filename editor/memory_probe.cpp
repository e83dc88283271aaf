/*
 * Answers by really allocating the blocks and holding them together until the return frees them,
 * unless a decider is set, which then judges their sum instead.
 */
#include "editor/memory_probe.h"

#include <memory>
#include <new>

namespace memory_probe {
namespace {

std::function<bool(std::size_t)>& decider() {
    static std::function<bool(std::size_t)> d;
    return d;
}

// Seen by no one, the blocks would be optimised away with their allocation.
char* volatile sink = nullptr;

}  // namespace

bool available(std::initializer_list<std::size_t> blocks) {
    if (decider()) {
        std::size_t total = 0;
        for (const std::size_t b : blocks) total += b;
        return decider()(total);
    }
    std::unique_ptr<char[]> held[8];
    std::size_t n = 0;
    try {
        for (const std::size_t b : blocks) {
            if (b == 0) continue;
            // Zero sizes take no slot; a ninth nonzero block gets false, as if memory were short.
            if (n == std::size(held)) return false;
            held[n] = std::make_unique_for_overwrite<char[]>(b);
            sink = held[n].get();
            ++n;
        }
    } catch (const std::bad_alloc&) {
        // The blocks already obtained are freed on this path too, as held goes out of scope.
        return false;
    }
    sink = nullptr;
    return true;
}

void set_decider(std::function<bool(std::size_t total)> d) {
    decider() = std::move(d);
}

}  // namespace memory_probe
