/*
 * Holds every page in one hash map, keyed by owner and address, and adds up their sizes against
 * the budget. find() checks a page's view and may carry it over to the next view; insert()
 * replaces a page; forget() and resize() keep the byte total right; trim() lets go of the pages
 * used longest ago. epoch_ goes up wherever a page may have left while a caller still holds a
 * plain pointer to it.
 */
#include "store/file/page_cache.h"

#include <algorithm>
#include <vector>

namespace chronoly {

std::shared_ptr<CachedPage> PageCache::find(std::uint64_t owner, std::uint32_t address,
                                            std::uint64_t view, bool previousHolds) {
    const auto at = pages_.find(keyOf(owner, address));
    if (at == pages_.end()) return nullptr;
    Kept& kept = at->second;
    if (kept.view != view) {
        // Example: a page kept in view 5 is handed out for view 6 when previousHolds and moved to
        // view 6; asked for in view 7, or for view 6 without previousHolds, it is dropped.
        if (kept.view + 1 != view || !previousHolds) {
            drop(at);
            ++epoch_;
            return nullptr;
        }
        kept.view = view;
    }
    touch(*kept.page);
    return kept.page;
}

void PageCache::insert(std::uint64_t owner, std::uint32_t address, std::uint64_t view,
                       std::shared_ptr<CachedPage> page, std::size_t bytes) {
    touch(*page);
    Kept& kept = pages_[keyOf(owner, address)];
    // The page it replaces may still be pointed to, so the epoch moves.
    if (kept.page) {
        bytes_ -= kept.bytes;
        ++epoch_;
    }
    kept = {std::move(page), view, bytes};
    bytes_ += bytes;
}

void PageCache::drop(std::unordered_map<std::uint64_t, Kept>::iterator at) {
    bytes_ -= at->second.bytes;
    pages_.erase(at);
}

void PageCache::forget(std::uint64_t owner, std::uint32_t address) {
    const auto at = pages_.find(keyOf(owner, address));
    if (at != pages_.end()) drop(at);
}

void PageCache::resize(std::uint64_t owner, std::uint32_t address, std::size_t bytes) {
    const auto at = pages_.find(keyOf(owner, address));
    if (at == pages_.end()) return;
    bytes_ = bytes_ - at->second.bytes + bytes;
    at->second.bytes = bytes;
}

void PageCache::forgetOwner(std::uint64_t owner) {
    for (auto at = pages_.begin(); at != pages_.end();) {
        // keyOf() puts the owner in the upper 32 bits, so shifting the address out gives the owner
        // back.
        if (at->first >> 32 == owner) {
            bytes_ -= at->second.bytes;
            at = pages_.erase(at);
        } else {
            ++at;
        }
    }
    ++epoch_;
}

void PageCache::trim() {
    if (bytes_ <= budget_) return;
    // With the 64 MB default budget, trimming goes down to 48 MB.
    const std::size_t target = budget_ - budget_ / 4;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byUse;  // last use, key
    byUse.reserve(pages_.size());
    for (const auto& [key, kept] : pages_) byUse.emplace_back(kept.page->lastUse, key);
    // Pairs sort by last use first, so the pages used longest ago come first.
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [lastUse, key] : byUse) {
        if (bytes_ <= target) break;
        drop(pages_.find(key));
    }
    ++epoch_;
}

PageCache& processPageCache() {
    // A function-local static, built on the first call.
    static PageCache cache;
    return cache;
}

}  // namespace chronoly
