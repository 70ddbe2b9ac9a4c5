#include "store/file/entry_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace chronoly {
namespace {

// Pages kept in memory, written at increasing addresses and never reused,
// so every address ever read is one the tree was given.
class MemoryPages final : public PageReader, public PageWriter {
public:
    Status readPage(std::uint32_t address, PageContent* page, std::uint32_t* space) override {
        auto it = pages_.find(address);
        if (it == pages_.end()) return Status::driver(1, "no page");
        std::string error;
        if (!decodePage(it->second, address, page, &error)) return Status::driver(1, error);
        *space = static_cast<std::uint32_t>(paddedPageSize(it->second.size()));
        ++reads;
        return Status::success();
    }
    Status writePage(std::vector<std::uint8_t>& bytes, std::uint32_t* address,
                     std::uint32_t* space) override {
        *address = next_;
        *space = static_cast<std::uint32_t>(paddedPageSize(bytes.size()));
        next_ += *space;
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(*address >> (8 * i));
        pages_[*address] = bytes;
        return Status::success();
    }
    int reads = 0;

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> pages_;
    std::uint32_t next_ = 512;
};

std::string keyOf(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "k%08d", n);
    return buf;
}

// The tree's content, read through seek from the first key onwards.
std::map<std::string, std::string> contents(EntryTree& tree) {
    std::map<std::string, std::string> out;
    std::optional<EntryView> e;
    EXPECT_TRUE(tree.seek("", Seek::AtOrAfter, &e).ok());
    while (e) {
        out[std::string(e->key)] = e->data;
        const std::string key(e->key);
        EXPECT_TRUE(tree.seek(key, Seek::After, &e).ok());
    }
    return out;
}

std::set<std::uint32_t> reachablePages(EntryTree& tree) {
    std::set<std::uint32_t> pages;
    EXPECT_TRUE(tree.walk([&](const EntryTree::PageInfo& p) {
                        EXPECT_LE(p.spaceBytes, kMaxPageBytes);
                        pages.insert(p.address);
                        return true;
                    })
                    .ok());
    return pages;
}

TEST(EntryTree, RandomChangesMatchAModelAcrossCommitsAndRollbacks) {
    MemoryPages pages;
    EntryTree tree(pages);
    tree.reset(0);
    std::map<std::string, std::string> model, committedModel;
    std::mt19937 rng(7);
    std::set<std::uint32_t> live;  // pages of the committed tree
    for (int round = 0; round < 60; ++round) {
        const int changes = 1 + static_cast<int>(rng() % 400);
        for (int i = 0; i < changes; ++i) {
            const std::string key = keyOf(static_cast<int>(rng() % 3000));
            if (rng() % 3 == 0) {
                bool erased = false;
                ASSERT_TRUE(tree.erase(key, &erased).ok());
                EXPECT_EQ(erased, model.erase(key) == 1);
            } else {
                const std::string data(rng() % 300, static_cast<char>('a' + rng() % 26));
                ASSERT_TRUE(tree.put(key, data).ok());
                model[key] = data;
            }
        }
        if (round % 5 == 4) {
            tree.rollback();
            model = committedModel;
        } else {
            std::uint32_t root = 0;
            ASSERT_TRUE(tree.flush(pages, &root).ok());
            const std::vector<Extent> freed = tree.committed();
            // Every page the change replaced was live before, and the new
            // tree is exactly what stayed live plus what was written.
            for (const Extent& e : freed) EXPECT_EQ(live.erase(e.offset), 1u) << e.offset;
            const std::set<std::uint32_t> now = reachablePages(tree);
            for (std::uint32_t p : live) EXPECT_TRUE(now.count(p)) << p;
            live = now;
            committedModel = model;
            // A fresh tree over the same pages reads the same content.
            EntryTree reopened(pages);
            reopened.reset(root);
            ASSERT_EQ(contents(reopened), model);
        }
        ASSERT_EQ(contents(tree), model) << "round " << round;
    }
}

TEST(EntryTree, SeekModesAcrossPageBoundaries) {
    MemoryPages pages;
    EntryTree tree(pages);
    tree.reset(0);
    for (int i = 0; i < 2000; i += 2) ASSERT_TRUE(tree.put(keyOf(i), std::string(100, 'x')).ok());
    std::uint32_t root = 0;
    ASSERT_TRUE(tree.flush(pages, &root).ok());
    tree.committed();
    EntryTree t(pages);
    t.reset(root);
    struct Case {
        int probe;
        Seek mode;
        int expected;  // -1: none
    };
    const Case cases[] = {
        {10, Seek::AtOrAfter, 10},   {11, Seek::AtOrAfter, 12},      {10, Seek::After, 12},
        {10, Seek::Before, 8},       {11, Seek::Before, 10},         {10, Seek::AtOrBefore, 10},
        {11, Seek::AtOrBefore, 10},  {0, Seek::Before, -1},          {1998, Seek::After, -1},
        {1999, Seek::AtOrAfter, -1}, {5000, Seek::AtOrBefore, 1998},
    };
    for (const Case& c : cases) {
        std::optional<EntryView> e;
        ASSERT_TRUE(t.seek(keyOf(c.probe), c.mode, &e).ok());
        if (c.expected < 0) {
            EXPECT_FALSE(e) << c.probe;
        } else {
            ASSERT_TRUE(e) << c.probe;
            EXPECT_EQ(e->key, keyOf(c.expected));
        }
    }
    // Walking every entry backwards crosses every page boundary.
    int count = 0;
    std::optional<EntryView> e;
    ASSERT_TRUE(t.seek("z", Seek::Before, &e).ok());
    while (e) {
        ++count;
        const std::string key(e->key);
        ASSERT_TRUE(t.seek(key, Seek::Before, &e).ok());
    }
    EXPECT_EQ(count, 1000);

    // A cursor reads on without starting from the root, both ways, until
    // the tree changes.
    EntryTree::Cursor cursor;
    ASSERT_TRUE(t.seek("", Seek::AtOrAfter, &e, &cursor).ok());
    std::vector<std::string> forward{std::string(e->key)};
    while (e) {
        ASSERT_TRUE(cursor.usable(t));
        ASSERT_TRUE(t.step(cursor, true, &e).ok());
        if (e) forward.emplace_back(e->key);
    }
    ASSERT_EQ(forward.size(), 1000u);
    for (std::size_t i = 0; i < forward.size(); ++i)
        EXPECT_EQ(forward[i], keyOf(2 * static_cast<int>(i)));
    ASSERT_TRUE(t.seek(keyOf(1000), Seek::AtOrAfter, &e, &cursor).ok());
    ASSERT_TRUE(t.step(cursor, false, &e).ok());
    EXPECT_EQ(e->key, keyOf(998));
    ASSERT_TRUE(t.put(keyOf(997), "x").ok());
    EXPECT_FALSE(cursor.usable(t));
}

TEST(EntryTree, EmptiedTreeHasNoRootAndFreesEveryPage) {
    MemoryPages pages;
    EntryTree tree(pages);
    tree.reset(0);
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(tree.put(keyOf(i), std::string(200, 'y')).ok());
    std::uint32_t root = 0;
    ASSERT_TRUE(tree.flush(pages, &root).ok());
    tree.committed();
    const std::size_t written = reachablePages(tree).size();
    EXPECT_GT(written, 3u);
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(tree.erase(keyOf(i)).ok());
    ASSERT_TRUE(tree.flush(pages, &root).ok());
    EXPECT_EQ(root, 0u);
    EXPECT_EQ(tree.committed().size(), written);
}

TEST(EntryTree, UnchangedTreeWritesNothingAndReadsLazily) {
    MemoryPages pages;
    EntryTree tree(pages);
    tree.reset(0);
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(tree.put(keyOf(i), std::string(50, 'z')).ok());
    std::uint32_t root = 0;
    ASSERT_TRUE(tree.flush(pages, &root).ok());
    tree.committed();
    EntryTree reopened(pages);
    reopened.reset(root);
    std::optional<EntryView> e;
    ASSERT_TRUE(reopened.find(keyOf(1234), &e).ok());
    ASSERT_TRUE(e);
    EXPECT_LE(pages.reads, 4);  // one page per level
    EXPECT_FALSE(reopened.changed());
    bool erased = true;
    ASSERT_TRUE(reopened.erase("missing", &erased).ok());
    EXPECT_FALSE(erased);
    EXPECT_FALSE(reopened.changed());
}

// A cache far smaller than the tree lets pages go between operations and
// reads them again when they are wanted: lookups, scans through a cursor
// kept across trims, and changes all see the right entries, and every trim
// brings the cache back within its budget.
TEST(EntryTree, ACacheSmallerThanTheTreeStaysWithinItsBudgetAndReadsRight) {
    MemoryPages pages;
    PageCache cache(48 * 1024);
    EntryTree tree(pages, cache);
    tree.reset(0);
    std::map<std::string, std::string> model;
    for (int i = 0; i < 6000; ++i) {
        const std::string data(20 + i % 70, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(tree.put(keyOf(i), data).ok());
        model[keyOf(i)] = data;
    }
    std::uint32_t root = 0;
    ASSERT_TRUE(tree.flush(pages, &root).ok());
    tree.committed();
    tree.trimCache();
    EXPECT_LE(cache.bytes(), cache.budget());

    std::mt19937 rng(11);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2000; ++i) {
            const std::string key = keyOf(static_cast<int>(rng() % 6000));
            std::optional<EntryView> e;
            ASSERT_TRUE(tree.find(key, &e).ok());
            const auto known = model.find(key);
            ASSERT_EQ(e.has_value(), known != model.end()) << key;
            if (e) {
                ASSERT_EQ(e->data, known->second);
            }
            tree.trimCache();
            ASSERT_LE(cache.bytes(), cache.budget());
        }
        // A scan whose cursor goes stale at every trim and starts again
        // from the last key it gave.
        EntryTree::Cursor cursor;
        std::optional<EntryView> e;
        ASSERT_TRUE(tree.seek("", Seek::AtOrAfter, &e, &cursor).ok());
        auto expected = model.begin();
        while (e) {
            ASSERT_NE(expected, model.end());
            ASSERT_EQ(e->key, expected->first);
            ASSERT_EQ(e->data, expected->second);
            ++expected;
            const std::string key(e->key);
            tree.trimCache();
            ASSERT_LE(cache.bytes(), cache.budget());
            if (cursor.usable(tree)) {
                ASSERT_TRUE(tree.step(cursor, true, &e).ok());
            } else {
                ASSERT_TRUE(tree.seek(key, Seek::After, &e, &cursor).ok());
            }
        }
        EXPECT_EQ(expected, model.end());
        // Changes through pages read again after they were let go.
        for (int i = 0; i < 300; ++i) {
            const int n = static_cast<int>(rng() % 6000);
            if (rng() % 2) {
                ASSERT_TRUE(tree.erase(keyOf(n)).ok());
                model.erase(keyOf(n));
            } else {
                const std::string data = "round " + std::to_string(round);
                ASSERT_TRUE(tree.put(keyOf(n), data).ok());
                model[keyOf(n)] = data;
            }
        }
        ASSERT_TRUE(tree.flush(pages, &root).ok());
        tree.committed();
        tree.trimCache();
        EXPECT_LE(cache.bytes(), cache.budget());
    }
    EXPECT_EQ(contents(tree), model);
    EXPECT_GT(pages.reads, 100);  // pages were let go and read again
}

// The bound the writer keeps every page within, as it counts it.
std::size_t boundOf(const EntryTree::PageInfo& page) {
    return kPageHeaderSize + 4 * page.childCount + page.entries->boundSize();
}

// Another writer may leave pages of up to the format's largest size; the
// first change through them leaves none above the split size.
TEST(EntryTree, PagesWrittenAboveTheSplitSizeAreCutByTheNextChange) {
    struct Case {
        const char* what;
        int leaves;  // 1: the file is one leaf as root
        int entriesPerLeaf;
        std::size_t dataBytes;
    };
    const Case cases[] = {
        {"one leaf of 14 KB", 1, 120, 100},
        {"an index page of 600 children", 600, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPages pages;
        std::map<std::string, std::string> model;
        std::vector<std::uint32_t> leafAddresses;
        std::vector<Entry> separators;
        int n = 0;
        for (int leaf = 0; leaf < c.leaves; ++leaf) {
            Page page;
            for (int i = 0; i < c.entriesPerLeaf; ++i, n += 2) {
                Entry e{keyOf(n), std::string(c.dataBytes, static_cast<char>('a' + n % 26))};
                model[e.key] = e.data;
                page.entries.push_back(e);
            }
            if (leaf > 0) separators.push_back({page.entries.front().key, {}});
            std::vector<std::uint8_t> bytes = encodePage(page);
            std::uint32_t address = 0, space = 0;
            ASSERT_TRUE(pages.writePage(bytes, &address, &space).ok());
            leafAddresses.push_back(address);
        }
        std::uint32_t root = leafAddresses.front();
        if (c.leaves > 1) {
            Page index;
            index.level = 1;
            index.children = leafAddresses;
            index.entries = separators;
            std::vector<std::uint8_t> bytes = encodePage(index);
            std::uint32_t space = 0;
            ASSERT_TRUE(pages.writePage(bytes, &root, &space).ok());
        }
        EntryTree tree(pages);
        tree.reset(root);
        std::size_t largest = 0;
        ASSERT_TRUE(tree.walk([&](const EntryTree::PageInfo& p) {
                            largest = std::max(largest, boundOf(p));
                            return true;
                        })
                        .ok());
        ASSERT_GT(largest, 2 * EntryTree::kSplitBytes) << "the file is as another writer left it";

        ASSERT_TRUE(tree.put(keyOf(1), "new").ok());
        model[keyOf(1)] = "new";
        std::uint32_t newRoot = 0;
        ASSERT_TRUE(tree.flush(pages, &newRoot).ok());
        tree.committed();
        EntryTree reopened(pages);
        reopened.reset(newRoot);
        EXPECT_EQ(contents(reopened), model);
        ASSERT_TRUE(reopened
                        .walk([&](const EntryTree::PageInfo& p) {
                            EXPECT_LE(boundOf(p), EntryTree::kSplitBytes)
                                << "level " << p.level << " page at " << p.address;
                            return true;
                        })
                        .ok());
    }
}

// A damaged file may hold a leaf with keys outside the range its parent
// gives it. Changes that only insert or remove within a page keep its order;
// a split or merge that would join such keys with their neighbours' out of
// order is refused at flush, so no page out of order is ever written.
TEST(EntryTree, AChangeThatWouldWriteEntriesOutOfOrderIsRefused) {
    struct Case {
        const char* what;
        std::vector<int> left;   // keys of the leaf below separator 50
        std::vector<int> right;  // keys of the leaf at or above it
        std::size_t dataBytes;
        std::function<Status(EntryTree&)> change;
    };
    const Case cases[] = {
        {"a merge joins a stray high key with the page after it",
         {10, 20, 90},
         {50, 60},
         10,
         [](EntryTree& t) { return t.erase(keyOf(60)); }},
        {"a split sends a stray key up past the next separator",
         {10, 96, 97, 98},
         {50},
         1000,
         [](EntryTree& t) { return t.put(keyOf(11), std::string(1000, 'n')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPages pages;
        std::vector<std::uint32_t> leaves;
        for (const std::vector<int>* keys : {&c.left, &c.right}) {
            Page leaf;
            for (int k : *keys) leaf.entries.push_back({keyOf(k), std::string(c.dataBytes, 'o')});
            std::vector<std::uint8_t> bytes = encodePage(leaf);
            std::uint32_t address = 0, space = 0;
            ASSERT_TRUE(pages.writePage(bytes, &address, &space).ok());
            leaves.push_back(address);
        }
        Page index;
        index.level = 1;
        index.children = leaves;
        index.entries = {{keyOf(50), {}}};
        std::vector<std::uint8_t> bytes = encodePage(index);
        std::uint32_t root = 0, space = 0;
        ASSERT_TRUE(pages.writePage(bytes, &root, &space).ok());

        EntryTree tree(pages);
        tree.reset(root);
        ASSERT_TRUE(c.change(tree).ok());
        std::uint32_t newRoot = 0;
        const Status s = tree.flush(pages, &newRoot);
        EXPECT_EQ(s.driverCode, driver_err::kDamagedFile) << s.driverText;
        tree.rollback();
        // Undone, the tree is what the file holds and takes sound changes.
        ASSERT_TRUE(tree.put(keyOf(55), "fits").ok());
        EXPECT_TRUE(tree.flush(pages, &newRoot).ok());
    }
}

}  // namespace
}  // namespace chronoly
