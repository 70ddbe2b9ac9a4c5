#pragma once
// The entries of one page in memory, in one buffer: every entry's bytes (key,
// then data) back to back, and per entry where they lie. A change copies the
// pages it touches before changing them, so copying has to be cheap: a block
// copies with two allocations whatever its number of entries, and inserting
// or removing an entry moves only the small per-entry index, never the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chronoly {

// An entry seen in place; valid until the block (or the tree holding it)
// changes.
struct EntryView {
    std::string_view key;
    std::string_view data;
};

class EntryBlock {
public:
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    std::string_view key(std::size_t i) const {
        const Slot& s = slots_[i];
        return {bytes_.data() + s.offset, s.keyLength};
    }
    std::string_view data(std::size_t i) const {
        const Slot& s = slots_[i];
        return {bytes_.data() + s.offset + s.keyLength, s.dataLength};
    }
    // Key and data as one run of bytes, the form pages pack them in.
    std::string_view bytes(std::size_t i) const {
        const Slot& s = slots_[i];
        return {bytes_.data() + s.offset, std::size_t{s.keyLength} + s.dataLength};
    }
    EntryView at(std::size_t i) const { return {key(i), data(i)}; }

    // The first entry whose key is >= `key`, and the first whose key is >.
    std::size_t lowerBound(std::string_view key) const;
    std::size_t upperBound(std::string_view key) const;

    // REQUIRES: key and data each at most 65535 bytes, order kept by the caller.
    void insert(std::size_t i, std::string_view key, std::string_view data);
    void append(std::string_view key, std::string_view data) { insert(size(), key, data); }
    void setData(std::size_t i, std::string_view data);
    void erase(std::size_t i);
    // Keeps the first `count` entries.
    void truncate(std::size_t count);
    // Appends entries [from, other.size()) of `other`.
    void appendFrom(const EntryBlock& other, std::size_t from = 0);
    void clear();

    // The sum over the entries of entryBoundSize: what they may take at most
    // in a packed page body.
    std::size_t boundSize() const { return boundSize_; }

    // Reserves room for about `bytes` entry bytes and `count` entries.
    void reserve(std::size_t bytes, std::size_t count);
    // Memory the block holds, used or not. Copying a block into one that
    // holds enough reuses its memory rather than allocating.
    std::size_t capacityBytes() const {
        return bytes_.capacity() + slots_.capacity() * sizeof(Slot);
    }

    // Gives back what removed entries and spare capacity hold when that is
    // more than a third of the block's memory, for a block that is kept a
    // long time and no longer changes.
    void shrinkToFit();
    // The memory the block holds, spare capacity included.
    std::size_t memoryBytes() const { return bytes_.capacity() + slots_.capacity() * sizeof(Slot); }

    friend bool operator==(const EntryBlock& a, const EntryBlock& b);

private:
    struct Slot {
        std::uint32_t offset;
        std::uint16_t keyLength;
        std::uint16_t dataLength;
    };

    // Appends the bytes of an entry to the buffer and returns where they start.
    std::uint32_t store(std::string_view key, std::string_view data);
    void dropBytes(const Slot& slot);
    void compactIfSparse();
    void compact();

    std::string bytes_;
    std::vector<Slot> slots_;
    std::size_t liveBytes_ = 0;  // bytes of the buffer that entries still use
    std::size_t boundSize_ = 0;
};

}  // namespace chronoly
