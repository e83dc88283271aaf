/*
 * Feeds pieces into one running XXH3 state and counts their bytes beside it, so where the pieces
 * are cut does not affect the digest.
 */
#include "core/document/text_digest.h"

#include <xxhash.h>

#include <new>

namespace text_digest {

struct Builder::State {
    // Null when malloc fails: the same failure as any other allocation.
    XXH3_state_t* xxh = XXH3_createState();
    State() {
        if (xxh == nullptr) throw std::bad_alloc();
    }
    ~State() { XXH3_freeState(xxh); }
};

Builder::Builder() : state(std::make_unique<State>()) {
    // A newly created state is not ready for updates until it is reset.
    XXH3_128bits_reset(state->xxh);
}

Builder::~Builder() = default;

void Builder::add(std::string_view piece) {
    XXH3_128bits_update(state->xxh, piece.data(), piece.size());
    length += static_cast<std::int64_t>(piece.size());
}

// Leaves the state unchanged, so more pieces may follow.
Digest Builder::result() const {
    const XXH128_hash_t h = XXH3_128bits_digest(state->xxh);
    return {h.low64, h.high64, length};
}

Digest of(std::string_view text) {
    Builder b;
    b.add(text);
    return b.result();
}

}  // namespace text_digest
