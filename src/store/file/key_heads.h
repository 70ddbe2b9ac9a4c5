#pragma once
// A faster search over the keys of a page that no longer changes. Keys of
// one page mostly share their first bytes (a table number, a kind, the
// start of a key value), so comparing whole keys spends nearly all its time
// on bytes that decide nothing. Every key of a sorted page begins with what
// its first and last keys share; of the rest, the next eight bytes, read as
// one number, order the keys wherever they differ, and only keys whose
// eight bytes tie are compared whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/file/entry_block.h"

namespace chronoly {

class KeyHeads {
public:
    KeyHeads() = default;
    // A copy of a page is made to be changed, so it starts without heads.
    KeyHeads(const KeyHeads&) {}
    KeyHeads& operator=(const KeyHeads&) {
        clear();
        return *this;
    }
    KeyHeads(KeyHeads&&) = default;
    KeyHeads& operator=(KeyHeads&&) = default;
    ~KeyHeads() = default;

    // REQUIRES: `entries` sorted; they must not change while the heads are used.
    void build(const EntryBlock& entries);
    void clear();
    // Whether the heads were built for a block of this many entries.
    bool covers(const EntryBlock& entries) const {
        return built_ && heads_.size() == entries.size();
    }

    // As EntryBlock's own. REQUIRES: covers(entries).
    std::size_t lowerBound(const EntryBlock& entries, std::string_view key) const;
    std::size_t upperBound(const EntryBlock& entries, std::string_view key) const;

    std::size_t memoryBytes() const {
        return prefix_.capacity() + heads_.capacity() * sizeof(std::uint64_t);
    }

private:
    // Where `key` stands against the shared prefix: below every key (-1),
    // above every key (1), or starting with it (0).
    int againstPrefix(std::string_view key) const;
    std::uint64_t headOf(std::string_view key) const;
    // The entries whose heads equal `key`'s, which only a whole comparison
    // places: [first, second).
    std::pair<std::size_t, std::size_t> ties(std::string_view key) const;

    std::string prefix_;
    std::vector<std::uint64_t> heads_;
    bool built_ = false;
};

}  // namespace chronoly
