/*
 * Checks the free-space map against a plain sorted-list model over a long random run of
 * allocations, releases and end trims, and checks that a free-map page reads back as written. The
 * random test tracks a file end and the extents in use. An allocation that neither side can serve
 * is placed at the end, which grows. A trim pulls the end back over free space that reaches it.
 * After every step both extent lists must be equal.
 */
#include "store/file/free_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace chronoly {
namespace {

// The free space as a plain sorted list, with the same rules: released
// extents join their neighbours, allocation takes the smallest extent that
// fits (the lowest among equals) from its start, and only an extent that
// reaches the end is cut off it.
class ListModel {
public:
    // Sorts by offset, then merges in one pass each extent whose end meets the next one's start;
    // e.g. {512,256} and {768,256} become {512,512}.
    void release(Extent e) {
        extents_.push_back(e);
        std::sort(extents_.begin(), extents_.end(),
                  [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
        std::vector<Extent> joined;
        for (const Extent& x : extents_) {
            if (!joined.empty() && joined.back().offset + joined.back().length == x.offset) {
                joined.back().length += x.length;
            } else {
                joined.push_back(x);
            }
        }
        extents_ = joined;
    }
    std::optional<std::uint32_t> allocate(std::uint32_t length) {
        auto best = extents_.end();
        for (auto it = extents_.begin(); it != extents_.end(); ++it) {
            // The strict < keeps the first of equal lengths, which is the lowest offset because
            // the list is sorted; e.g. 512 bytes free at 1024 and at 4096, asking 256 takes 1024
            // and leaves {1280,256}.
            if (it->length >= length && (best == extents_.end() || it->length < best->length)) {
                best = it;
            }
        }
        if (best == extents_.end()) return std::nullopt;
        const std::uint32_t at = best->offset;
        best->offset += length;
        best->length -= length;
        // A fully used extent is dropped, so no zero-length extent stays in the list.
        if (best->length == 0) extents_.erase(best);
        return at;
    }
    std::uint32_t trimEnd(std::uint32_t end) {
        // Sorted and joined, only the last extent can reach the end, and only when it ends exactly
        // there.
        if (extents_.empty() || extents_.back().offset + extents_.back().length != end) return end;
        const std::uint32_t newEnd = extents_.back().offset;
        extents_.pop_back();
        return newEnd;
    }
    const std::vector<Extent>& extents() const { return extents_; }

private:
    std::vector<Extent> extents_;
};

TEST(FreeSpace, ReleasesAllocationsAndTrimsMatchAPlainList) {
    std::mt19937 random(15);
    FreeSpace space;
    ListModel model;
    std::uint32_t end = 512;
    std::vector<Extent> used;  // pages placed and not yet released
    for (int step = 0; step < 20000; ++step) {
        const std::uint32_t pick = random() % 10;
        if (pick < 5) {
            // Lengths are multiples of 256 from 256 up to 4352.
            const std::uint32_t length = 256 * (1 + random() % 17);
            const auto got = space.allocate(length);
            ASSERT_EQ(got, model.allocate(length)) << "step " << step;
            if (got) {
                used.push_back({*got, length});
            } else {
                // Nothing free fits, so the page goes at the end, as a file would grow.
                used.push_back({end, length});
                end += length;
            }
        } else if (pick < 9 && !used.empty()) {
            const std::size_t i = random() % used.size();
            space.release(used[i]);
            model.release(used[i]);
            used.erase(used.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            const std::uint32_t newEnd = space.trimEnd(end);
            ASSERT_EQ(newEnd, model.trimEnd(end)) << "step " << step;
            end = newEnd;
        }
        // Comparing the whole lists each step stops the run at the step where the two first
        // differ.
        ASSERT_EQ(space.extents(), model.extents()) << "step " << step;
    }
}

TEST(FreeSpace, AMapPageReadsBackAsWritten) {
    // The last extent's offset and length are both past 16 bits, so both must be stored wider than
    // that to read back.
    const std::vector<Extent> extents = {{512, 256}, {4096, 1024}, {70000 * 256, 0x10000}};
    const std::vector<std::uint8_t> bytes = encodeFreeMapPage(extents, 1024, 9984);
    const auto page = decodePage(bytes, 0);
    ASSERT_TRUE(page);
    std::vector<Extent> read;
    std::uint32_t ownSpace = 0, next = 0;
    ASSERT_TRUE(readFreeMapPage(*page, &read, &ownSpace, &next));
    EXPECT_EQ(read, extents);
    EXPECT_EQ(ownSpace, 1024u);
    EXPECT_EQ(next, 9984u);
    // The padded page fits in the space freeMapPageSpace reserves for three extents.
    EXPECT_LE(paddedPageSize(bytes.size()), freeMapPageSpace(extents.size()));
}

}  // namespace
}  // namespace chronoly
