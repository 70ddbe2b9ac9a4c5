/*
 * Keeps the free extents of the page area in two indexes that change together: extents_ maps
 * offset to length for joining neighbours and finding the last extent, and bySize_ holds (length,
 * offset) pairs for best-fit allocation. Every change goes through erase() or reshape(), which
 * update both, so a pair never sits in one index without the other. The free functions turn an
 * extent list into map-page entries or an encoded page ending in a trailer, and read a decoded
 * page back into extents.
 */
#include "store/file/free_space.h"

#include <iterator>

namespace chronoly {

namespace {

// The offset key goes most significant byte first, so that the keys of a map page sort by byte
// comparison in offset order.
std::string bigEndian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string littleEndian32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::uint32_t readBig(const std::string& s, std::size_t at) {
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i]));
    };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

std::uint32_t readLittle(const std::string& s, std::size_t at) {
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i]));
    };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

}  // namespace

// The bySize_ pair is named through `it`, so it goes before the map node that `it` points at.
void FreeSpace::erase(std::map<std::uint32_t, std::uint32_t>::iterator it) {
    bySize_.erase({it->second, it->first});
    extents_.erase(it);
}

// A commit takes and gives back thousands of extents; most only grow or
// shrink, so their tree nodes are changed and moved, never freed and made
// anew.
void FreeSpace::reshape(std::map<std::uint32_t, std::uint32_t>::iterator it, std::uint32_t offset,
                        std::uint32_t length) {
    // The old (length, offset) pair names the bySize_ node, which is rekeyed and put back so the
    // set stays ordered by the new length.
    auto bySize = bySize_.extract({it->second, it->first});
    bySize.value() = {length, offset};
    bySize_.insert(std::move(bySize));
    // An extent that only changes length, as when a neighbour joins its end, keeps its key in
    // extents_.
    if (it->first == offset) {
        it->second = length;
        return;
    }
    // The new start keeps the extent's place among its neighbours.
    const auto hint = std::next(it);
    // The hint was taken before extract(), which invalidates `it`.
    auto node = extents_.extract(it);
    node.key() = offset;
    node.mapped() = length;
    extents_.insert(hint, std::move(node));
}

void FreeSpace::release(Extent extent) {
    if (extent.length == 0) return;
    // next is the first extent starting at or after the released one; only it and the extent
    // before it are checked for touching.
    auto next = extents_.lower_bound(extent.offset);
    const bool joinsNext = next != extents_.end() && extent.offset + extent.length == next->first;
    if (next != extents_.begin()) {
        auto prev = std::prev(next);
        // Example: with free {100:50, 200:30}, releasing {150,50} touches both, so length becomes
        // 50 + 50 + 30 = 130, next is erased and the extent at 100 grows to 130.
        if (prev->first + prev->second == extent.offset) {
            std::uint32_t length = prev->second + extent.length;
            if (joinsNext) {
                length += next->second;
                erase(next);
            }
            reshape(prev, prev->first, length);
            return;
        }
    }
    // Joining only the next extent moves its start down to the released offset, which stays
    // between the same neighbours.
    if (joinsNext) {
        reshape(next, extent.offset, extent.length + next->second);
        return;
    }
    extents_.emplace_hint(next, extent.offset, extent.length);
    bySize_.insert({extent.length, extent.offset});
}

std::optional<std::uint32_t> FreeSpace::allocate(std::uint32_t length) {
    // Best fit keeps large extents whole for large pages.
    auto fit = bySize_.lower_bound({length, 0});
    if (fit == bySize_.end()) return std::nullopt;
    const auto [size, offset] = *fit;
    const auto it = extents_.find(offset);
    if (size == length) {
        erase(it);
    } else {
        // The rest starts `length` bytes later and still lies between the same neighbours, as
        // reshape() requires.
        reshape(it, offset + length, size - length);
    }
    return offset;
}

std::uint32_t FreeSpace::trimEnd(std::uint32_t end) {
    // Touching extents are joined, so at most one extent ends at `end`: with last extent
    // {900:100}, trimEnd(1000) returns 900 and trimEnd(950) returns 950.
    if (extents_.empty()) return end;
    auto last = std::prev(extents_.end());
    if (last->first + last->second != end) return end;
    const std::uint32_t newEnd = last->first;
    erase(last);
    return newEnd;
}

std::uint64_t FreeSpace::totalBytes() const {
    // Summed in 64 bits so that many 32-bit lengths cannot wrap.
    std::uint64_t total = 0;
    for (const auto& [offset, length] : extents_) total += length;
    return total;
}

std::vector<Extent> FreeSpace::extents() const {
    std::vector<Extent> out;
    out.reserve(extents_.size());
    for (const auto& [offset, length] : extents_) out.push_back({offset, length});
    return out;
}

bool FreeSpace::overlaps(Extent extent) const {
    // Example: with free {100:50}, {140,20} overlaps the extent before it since 150 > 140, while
    // {150,10} only touches it.
    auto it = extents_.upper_bound(extent.offset);
    if (it != extents_.end() && it->first < extent.offset + extent.length) return true;
    if (it == extents_.begin()) return false;
    --it;
    return it->first + it->second > extent.offset;
}

std::uint32_t freeMapPageSpace(std::size_t extentCount) {
    // Each entry is bounded as if it had the trailer's 4-byte key and 8-byte data, the larger
    // shape, plus one slot for the trailer.
    const std::size_t bytes =
        kPageHeaderSize +
        (extentCount + 1) * entryBoundSize(Entry{std::string(4, ' '), std::string(8, ' ')});
    return static_cast<std::uint32_t>(paddedPageSize(bytes));
}

std::vector<Entry> freeMapEntries(const std::vector<Extent>& extents, std::uint32_t ownSpace,
                                  std::uint32_t nextPage) {
    std::vector<Entry> entries;
    entries.reserve(extents.size() + 1);
    for (const Extent& e : extents)
        entries.push_back({bigEndian32(e.offset), littleEndian32(e.length)});
    entries.push_back({kFreeMapTrailerKey, littleEndian32(ownSpace) + littleEndian32(nextPage)});
    return entries;
}

std::vector<std::uint8_t> encodeFreeMapPage(std::span<const Extent> extents, std::uint32_t ownSpace,
                                            std::uint32_t nextPage) {
    EntryBlock entries;
    // At most 12 key and data bytes per entry: 8 for an extent, 12 for the trailer.
    entries.reserve((extents.size() + 1) * 12, extents.size() + 1);
    for (const Extent& e : extents) entries.append(bigEndian32(e.offset), littleEndian32(e.length));
    entries.append(kFreeMapTrailerKey, littleEndian32(ownSpace) + littleEndian32(nextPage));
    // Level 0, which readFreeMapPage requires.
    return encodePage(0, {}, entries);
}

bool readFreeMapPage(const Page& page, std::vector<Extent>* extents, std::uint32_t* ownSpace,
                     std::uint32_t* nextPage) {
    if (page.level != 0 || page.entries.empty()) return false;
    const Entry& trailer = page.entries.back();
    if (trailer.key != kFreeMapTrailerKey || trailer.data.size() != 8) return false;
    *ownSpace = readLittle(trailer.data, 0);
    *nextPage = readLittle(trailer.data, 4);
    // Extents are appended to *extents; a malformed entry returns false after earlier extents and
    // *ownSpace and *nextPage were already set.
    for (std::size_t i = 0; i + 1 < page.entries.size(); ++i) {
        const Entry& e = page.entries[i];
        if (e.key.size() != 4 || e.data.size() != 4) return false;
        extents->push_back({readBig(e.key, 0), readLittle(e.data, 0)});
    }
    return true;
}

}  // namespace chronoly
