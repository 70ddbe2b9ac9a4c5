#pragma once
// Decoded pages of every record file this process reads, under one memory
// budget, so that the tables of a process share what they have read and a
// large file does not grow the process without end.
//
// A page is kept under its file (an owner number) and its address, with
// the view of the file it was read in. Pages never change in place: a change
// writes only into space no page of the state before it uses. Within one
// view, the tree itself tells the cache which pages its own changes
// replace; when another process changed the file, the tree starts a new
// view. Pages of the view before are still good when that change was the
// only one (it wrote only where they were not), and the cache hands them
// out, moving them to the new view; after more changes their space may hold
// other pages, and the cache gives them up.
//
// Pages leave for room only in trim(), which callers run where no page is in
// use (between operations); epoch() changes then, so that whoever kept a
// plain pointer to a page knows to look it up again. Pages a change replaced
// leave through forget() at once, since nothing leads to them any more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace chronoly {

// What the cache needs of a page: when it was last used.
struct CachedPage {
    std::uint64_t lastUse = 0;
};

class PageCache {
public:
    // A desktop program's share: a file of a few thousand tasks fits whole,
    // while a 100,000-task schedule file (about 46 MB, some 100 MB decoded)
    // has its largest scans read part of their pages again.
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    explicit PageCache(std::size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // A number to file pages under, one per open file.
    std::uint64_t newOwner() { return ++owners_; }

    // The page at `address` if it belongs to `view`, or to the view before
    // when `previousHolds`; else null.
    std::shared_ptr<CachedPage> find(std::uint64_t owner, std::uint32_t address, std::uint64_t view,
                                     bool previousHolds);
    // Keeps `page` (read or written in `view`), which takes about `bytes` of
    // memory, in place of whatever was kept there.
    void insert(std::uint64_t owner, std::uint32_t address, std::uint64_t view,
                std::shared_ptr<CachedPage> page, std::size_t bytes);
    // Lets go of a page no page of the owner's current state leads to (one a
    // change replaced, or what lay where a change writes), so that nothing
    // remembers where it was and the epoch stays.
    void forget(std::uint64_t owner, std::uint32_t address);
    // The page at `address` now takes about `bytes`.
    void resize(std::uint64_t owner, std::uint32_t address, std::size_t bytes);
    void forgetOwner(std::uint64_t owner);

    // Marks a page as just used.
    void touch(CachedPage& page) { page.lastUse = ++clock_; }

    // When over the budget, lets go of the pages used longest ago until a
    // quarter of the budget is free again (so that a scan over more than
    // fits trims now and then, not at every page).
    void trim();
    // Changes whenever a page may have left or stopped being valid.
    std::uint64_t epoch() const { return epoch_; }
    void invalidate() { ++epoch_; }

    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }
    void setBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t pageCount() const { return pages_.size(); }

private:
    struct Kept {
        std::shared_ptr<CachedPage> page;
        std::uint64_t view = 0;
        std::size_t bytes = 0;
    };
    static std::uint64_t keyOf(std::uint64_t owner, std::uint32_t address) {
        return owner << 32 | address;
    }
    void drop(std::unordered_map<std::uint64_t, Kept>::iterator at);

    std::unordered_map<std::uint64_t, Kept> pages_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t clock_ = 0;
    std::uint64_t epoch_ = 0;
    std::uint64_t owners_ = 0;
};

// The cache of this process. Like the record files it serves, it is used
// from one thread.
PageCache& processPageCache();

}  // namespace chronoly
