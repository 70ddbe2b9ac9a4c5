#include "store/file/entry_block.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace chronoly {

namespace {

// Flag byte and both lengths, the most an entry adds to its bytes when packed.
constexpr std::size_t kEntryOverhead = 5;

}  // namespace

std::size_t EntryBlock::lowerBound(std::string_view k) const {
    std::size_t low = 0, high = slots_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (key(mid) < k) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

std::size_t EntryBlock::upperBound(std::string_view k) const {
    std::size_t low = 0, high = slots_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (k < key(mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

std::uint32_t EntryBlock::store(std::string_view k, std::string_view d) {
    assert(k.size() <= 0xFFFF && d.size() <= 0xFFFF);
    // An entry copied from this very block would move away under its own
    // feet when the buffer grows.
    const auto inside = [this](std::string_view v) {
        const std::less<const char*> before;
        return !v.empty() && !before(v.data(), bytes_.data()) &&
               before(v.data(), bytes_.data() + bytes_.size());
    };
    if (inside(k) || inside(d)) return store(std::string(k), std::string(d));
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_.append(k);
    bytes_.append(d);
    liveBytes_ += k.size() + d.size();
    boundSize_ += kEntryOverhead + k.size() + d.size();
    return offset;
}

void EntryBlock::dropBytes(const Slot& slot) {
    const std::size_t n = std::size_t{slot.keyLength} + slot.dataLength;
    liveBytes_ -= n;
    boundSize_ -= kEntryOverhead + n;
}

void EntryBlock::insert(std::size_t i, std::string_view k, std::string_view d) {
    const std::uint32_t offset = store(k, d);
    slots_.insert(
        slots_.begin() + static_cast<std::ptrdiff_t>(i),
        Slot{offset, static_cast<std::uint16_t>(k.size()), static_cast<std::uint16_t>(d.size())});
}

void EntryBlock::setData(std::size_t i, std::string_view d) {
    Slot& slot = slots_[i];
    if (d.size() == slot.dataLength) {
        std::copy(d.begin(), d.end(), bytes_.begin() + slot.offset + slot.keyLength);
        return;
    }
    // The key moves along with the new data; its old bytes stay behind
    // until the buffer is compacted. Copy the key out first: appending may
    // move the buffer.
    const std::string k(key(i));
    dropBytes(slot);
    slot.offset = store(k, d);
    slot.dataLength = static_cast<std::uint16_t>(d.size());
    compactIfSparse();
}

void EntryBlock::erase(std::size_t i) {
    dropBytes(slots_[i]);
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
    compactIfSparse();
}

void EntryBlock::truncate(std::size_t count) {
    for (std::size_t i = count; i < slots_.size(); ++i) dropBytes(slots_[i]);
    slots_.resize(std::min(count, slots_.size()));
    compactIfSparse();
}

void EntryBlock::appendFrom(const EntryBlock& other, std::size_t from) {
    assert(&other != this);
    for (std::size_t i = from; i < other.size(); ++i) append(other.key(i), other.data(i));
}

void EntryBlock::clear() {
    bytes_.clear();
    slots_.clear();
    liveBytes_ = 0;
    boundSize_ = 0;
}

void EntryBlock::reserve(std::size_t bytes, std::size_t count) {
    bytes_.reserve(bytes);
    slots_.reserve(count);
}

void EntryBlock::compactIfSparse() {
    // Bytes left behind by removed or regrown entries are dropped once they
    // outweigh the live ones, so a page's buffer stays within twice its size.
    if (bytes_.size() <= 2 * liveBytes_ + 256) return;
    compact();
}

void EntryBlock::shrinkToFit() {
    // Copying costs as much as what it saves is worth below a third.
    if (memoryBytes() * 2 <= (liveBytes_ + slots_.size() * sizeof(Slot)) * 3) return;
    compact();
    slots_.shrink_to_fit();
}

void EntryBlock::compact() {
    std::string packed;
    packed.reserve(liveBytes_);
    for (Slot& slot : slots_) {
        const auto offset = static_cast<std::uint32_t>(packed.size());
        packed.append(bytes_, slot.offset, std::size_t{slot.keyLength} + slot.dataLength);
        slot.offset = offset;
    }
    bytes_ = std::move(packed);
}

bool operator==(const EntryBlock& a, const EntryBlock& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.key(i) != b.key(i) || a.data(i) != b.data(i)) return false;
    }
    return true;
}

}  // namespace chronoly
