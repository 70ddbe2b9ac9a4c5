/*
 * Speeds up searches in a sorted EntryBlock: build() records the prefix its first and last keys
 * share and one 64-bit head per key. lowerBound and upperBound first place a key wholly below or
 * above the block against the prefix, then find the run of equal heads by binary search over
 * heads_, and compare whole keys only inside that run. build() must come before any search, and
 * clear() leaves covers() false.
 */
#include "store/file/key_heads.h"

#include <algorithm>
#include <cstring>

namespace chronoly {

void KeyHeads::build(const EntryBlock& entries) {
    clear();
    if (!entries.empty()) {
        const std::string_view first = entries.key(0);
        const std::string_view last = entries.key(entries.size() - 1);
        const auto differ = std::mismatch(first.begin(), first.end(), last.begin(), last.end());
        // Keys between the first and the last sort between them, so they share at least this
        // prefix.
        prefix_.assign(first.begin(), differ.first);
    }
    heads_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) heads_.push_back(headOf(entries.key(i)));
    built_ = true;
}

void KeyHeads::clear() {
    prefix_.clear();
    heads_.clear();
    built_ = false;
}

int KeyHeads::againstPrefix(std::string_view key) const {
    const std::size_t n = std::min(key.size(), prefix_.size());
    const int c = n == 0 ? 0 : std::memcmp(key.data(), prefix_.data(), n);
    // A key that is a proper start of the prefix sorts before every key, since each key is at
    // least as long as the prefix.
    if (c < 0 || (c == 0 && key.size() < prefix_.size())) return -1;
    return c > 0 ? 1 : 0;
}

std::uint64_t KeyHeads::headOf(std::string_view key) const {
    // Most significant byte first, so that numbers order as the bytes do;
    // a short rest is padded with zeros, and its ties are settled whole.
    std::uint64_t head = 0;
    // Example: with prefix "ab", key "abXY" gives n = 2 and head 'X' << 56 | 'Y' << 48, while
    // "abX" and "abX\0" get the same head.
    const std::size_t n = std::min<std::size_t>(8, key.size() - prefix_.size());
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint8_t byte =
            i < n ? static_cast<std::uint8_t>(key[prefix_.size() + i]) : std::uint8_t{0};
        head = head << 8 | byte;
    }
    return head;
}

std::pair<std::size_t, std::size_t> KeyHeads::ties(std::string_view key) const {
    const std::uint64_t head = headOf(key);
    const auto begin = std::lower_bound(heads_.begin(), heads_.end(), head);
    const auto end = std::upper_bound(begin, heads_.end(), head);
    return {static_cast<std::size_t>(begin - heads_.begin()),
            static_cast<std::size_t>(end - heads_.begin())};
}

std::size_t KeyHeads::lowerBound(const EntryBlock& entries, std::string_view key) const {
    if (const int side = againstPrefix(key); side != 0) return side < 0 ? 0 : entries.size();
    // Entries before the run have smaller heads and so smaller keys, entries after it larger ones,
    // so the search stays inside it.
    auto [low, high] = ties(key);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (entries.key(mid) < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

std::size_t KeyHeads::upperBound(const EntryBlock& entries, std::string_view key) const {
    if (const int side = againstPrefix(key); side != 0) return side < 0 ? 0 : entries.size();
    auto [low, high] = ties(key);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (key < entries.key(mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

}  // namespace chronoly
