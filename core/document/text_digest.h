// A 128-bit digest of a text and its length: what the exit guard keeps of the text last loaded
// or saved, instead of a whole copy of it. Two texts with equal digests are taken as equal; a
// chance collision of XXH3-128 is far below any failure of the machine itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace text_digest {

struct Digest {
    std::uint64_t low = 0, high = 0;
    std::int64_t length = 0;
    bool operator==(const Digest&) const = default;
    bool empty_text() const { return length == 0; }
};

// The digest of `text`, the same as a Builder's given it in any pieces. A default-made Digest is
// the digest of no text at all, not even of the empty one: start from of({}).
Digest of(std::string_view text);

// The digest of a text given in pieces, in order.
class Builder {
  public:
    Builder();
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    void add(std::string_view piece);
    Digest result() const;

  private:
    struct State;
    std::unique_ptr<State> state;
    std::int64_t length = 0;
};

}  // namespace text_digest
