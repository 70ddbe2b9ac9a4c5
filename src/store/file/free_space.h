#pragma once
// Space in the page area that no page of the committed state uses.
//
// The map is kept in the file as a chain of leaf pages of its own, outside
// the entry tree, found through the header. Each page lists free extents as
// entries (key: offset as 4 bytes most significant first; data: length as
// u32 little-endian) and ends with one trailer entry (key FF FF FF FF; data:
// u32 space this page itself holds, u32 address of the next page or 0).
// Recording the space a map page holds lets the next change free exactly
// that space even when the page is shorter than what was set aside for it.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "store/file/entry_tree.h"
#include "store/file/page_format.h"

namespace chronoly {

class FreeSpace {
public:
    // Adds an extent, joining it with its neighbours.
    void release(Extent extent);
    // Takes `length` bytes from the smallest extent large enough (its
    // lowest one among equals); nullopt when none is.
    std::optional<std::uint32_t> allocate(std::uint32_t length);
    // Removes an extent that reaches `end` and returns the new end.
    std::uint32_t trimEnd(std::uint32_t end);

    bool empty() const { return extents_.empty(); }
    std::size_t extentCount() const { return extents_.size(); }
    std::uint64_t totalBytes() const;
    std::vector<Extent> extents() const;
    bool overlaps(Extent extent) const;

private:
    void erase(std::map<std::uint32_t, std::uint32_t>::iterator it);
    // Gives the extent at `it` a new start and length in both indexes,
    // reusing its nodes. REQUIRES: it keeps its place in offset order.
    void reshape(std::map<std::uint32_t, std::uint32_t>::iterator it, std::uint32_t offset,
                 std::uint32_t length);

    std::map<std::uint32_t, std::uint32_t> extents_;            // offset -> length
    std::set<std::pair<std::uint32_t, std::uint32_t>> bySize_;  // (length, offset)
};

// The map pages for `space`, before their own placement: entry lists of at
// most kFreeMapEntriesPerPage extents each.
inline constexpr std::size_t kFreeMapEntriesPerPage = 1000;
inline constexpr char kFreeMapTrailerKey[] = "\xFF\xFF\xFF\xFF";

// Space to set aside for a map page of `extentCount` extents: enough for
// its entries and trailer unpacked.
std::uint32_t freeMapPageSpace(std::size_t extentCount);

// Entries of one map page.
std::vector<Entry> freeMapEntries(const std::vector<Extent>& extents, std::uint32_t ownSpace,
                                  std::uint32_t nextPage);
// The same page encoded, built in one block without an allocation per extent.
std::vector<std::uint8_t> encodeFreeMapPage(std::span<const Extent> extents, std::uint32_t ownSpace,
                                            std::uint32_t nextPage);

// Reads a decoded map page back; false when the page is not a well-formed
// map page.
bool readFreeMapPage(const Page& page, std::vector<Extent>* extents, std::uint32_t* ownSpace,
                     std::uint32_t* nextPage);

}  // namespace chronoly
