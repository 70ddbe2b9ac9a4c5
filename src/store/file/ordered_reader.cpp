/*
 * Walks the committed entry tree depth-first, holding the decoded pages from the root down to the
 * current leaf in path_, each with its position. seek() descends from the root by binary search,
 * next() moves the leaf position on, and both finish in settle(), which climbs out of used-up
 * pages and descends to the leftmost entry of the next child. pagesLeft_ limits how many pages a
 * walk may read to what the file's length could hold, so a tree that names one page as the child
 * of many makes the walk return false instead of running on.
 */
#include "store/file/ordered_reader.h"

#include <algorithm>

namespace chronoly {

bool OrderedReader::seek(std::string_view key) {
    path_.clear();
    const std::uint32_t end = file_.state().endOffset;
    // One page per page unit after the file header, plus one; for example, an end offset of the
    // header size plus ten page units allows 11 pages.
    pagesLeft_ = (end > kFileHeaderSize ? end - kFileHeaderSize : 0) / kPageUnit + 1;
    std::uint32_t address = file_.state().rootAddress;
    // A root address of 0 is an empty tree: the path stays empty, so current() is null at once.
    if (address == 0) return true;
    for (;;) {
        if (!push(address, &key)) return false;
        const Level& top = path_.back();
        if (top.page.level == 0 || top.index >= top.page.children.size()) break;
        address = top.page.children[top.index];
    }
    // At the leaf, the index may equal the entry count when every key there is below the target;
    // settle() then moves on through the parents to the next leaf.
    return settle();
}

bool OrderedReader::next() {
    // An empty path is past the last entry, and next() leaves it there.
    if (path_.empty()) return true;
    ++path_.back().index;
    return settle();
}

bool OrderedReader::push(std::uint32_t address, const std::string_view* key) {
    // Every page read, on any level, uses up one of the allowance set in seek().
    if (pagesLeft_ == 0) return false;
    --pagesLeft_;
    Level level;
    std::uint32_t space = 0;
    if (!file_.readStoredPage(address, &level.page, &space).ok()) return false;
    // A page that is not one level below its parent would lead the descent
    // in circles.
    if (!path_.empty() && level.page.level + 1 != path_.back().page.level) return false;
    if (key) {
        // Leaf: lower_bound finds the first entry whose key is not below the target.
        const auto below = [](const Entry& e, std::string_view k) {
            return compareKeys(e.key, k) < 0;
        };
        // Index page: upper_bound counts the separators at or below the key; with separators "b"
        // and "d", key "c" gives child 1 and key "d" gives child 2.
        const auto atOrBelow = [](std::string_view k, const Entry& e) {
            return compareKeys(k, e.key) < 0;
        };
        const auto& entries = level.page.entries;
        // In an index page, child i holds the keys from separator i - 1 on.
        level.index = level.page.level == 0
                          ? static_cast<std::size_t>(
                                std::lower_bound(entries.begin(), entries.end(), *key, below) -
                                entries.begin())
                          : static_cast<std::size_t>(
                                std::upper_bound(entries.begin(), entries.end(), *key, atOrBelow) -
                                entries.begin());
    }
    path_.push_back(std::move(level));
    return true;
}

bool OrderedReader::settle() {
    while (!path_.empty()) {
        const Level& top = path_.back();
        const bool leaf = top.page.level == 0;
        const std::size_t items = leaf ? top.page.entries.size() : top.page.children.size();
        if (top.index < items) {
            if (leaf) return true;
            // A null key leaves the child at index 0, its first entry or child.
            if (!push(top.page.children[top.index], nullptr)) return false;
            continue;
        }
        path_.pop_back();
        // Once a page is used up, the parent moves on to its next child, which the next round of
        // the loop then descends into.
        if (!path_.empty()) ++path_.back().index;
    }
    return true;
}

}  // namespace chronoly
