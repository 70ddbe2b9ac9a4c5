#pragma once
// The sorted collection of entries of a record file, as a copy-on-write
// B+tree over pages.
//
// Leaf pages hold entries. An index page with n children holds n - 1
// separator entries (keys only): every key in child i is below separator i,
// and every key in child i + 1 is at or above it. Separators are the first
// key of the right-hand page at the moment it was split off; later deletes
// may leave a separator that no longer names an entry, which keeps it a
// valid bound.
//
// Pages that were read from the file are never changed: a change copies the
// path from the root down to the leaf, and the pages it replaced are
// reported as superseded so that their space can be reused once the change
// is committed. Nothing reaches the file until flush().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/file/key_heads.h"
#include "store/file/page_cache.h"
#include "store/file/page_format.h"
#include "store/file/status.h"

namespace chronoly {

// Where the tree reads its pages from.
class PageReader {
public:
    virtual ~PageReader() = default;
    // Reads and decodes the page at `address`; `*spaceBytes` is the space
    // the page holds in the file (its stored length padded).
    virtual Status readPage(std::uint32_t address, PageContent* page,
                            std::uint32_t* spaceBytes) = 0;
    // The change counter of the state pages are read in; pages read in one
    // state are reused in the next (see PageCache).
    virtual std::uint32_t stateCounter() const { return 0; }
};

// Where flush() writes them: places `bytes` (an encoded page whose address
// field is still 0) somewhere in the file and reports where. The bytes are
// the tree's to reuse once the call returns.
class PageWriter {
public:
    virtual ~PageWriter() = default;
    virtual Status writePage(std::vector<std::uint8_t>& bytes, std::uint32_t* address,
                             std::uint32_t* spaceBytes) = 0;
};

// A run of file space: a page's address and the bytes it occupies.
struct Extent {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

enum class Seek {
    AtOrAfter,  // the first entry whose key is >= the given key
    After,      // the first entry whose key is > the given key
    Before,     // the last entry whose key is < the given key
    AtOrBefore  // the last entry whose key is <= the given key
};

class EntryTree {
public:
    // Pages are split when their entries pass this many bytes (counted by
    // entryBoundSize, so the page always fits even unpacked).
    static constexpr std::size_t kSplitBytes = 4096;
    static constexpr int kMaxLevels = 32;

    // Pages read and written are kept in `cache`, which may let them go
    // between operations.
    explicit EntryTree(PageReader& reader, PageCache& cache = processPageCache())
        : reader_(reader), cache_(cache), owner_(cache.newOwner()) {}
    ~EntryTree();
    EntryTree(const EntryTree&) = delete;
    EntryTree& operator=(const EntryTree&) = delete;

    // Starts over from the committed tree whose root page is at
    // `rootAddress` (0: empty), forgetting every change; pages it reads
    // again come from the cache when still valid in the reader's state.
    void reset(std::uint32_t rootAddress);

    // Lets the cache bring itself within its budget. Call it between
    // operations only: entries seen in place may go with their pages.
    void trimCache() { cache_.trim(); }

    // Where a seek ended, so that reading on in key order need not start
    // from the root again. It stays usable only while the tree is unchanged
    // (same generation): any change, commit, roll back or reset makes it
    // stale, and so does the cache letting pages go; step() then says so.
    class Cursor {
    public:
        bool usable(const EntryTree& tree) const {
            return leaf_ && generation_ == tree.generation_ && epoch_ == tree.cache_.epoch();
        }

    private:
        friend class EntryTree;
        std::uint64_t generation_ = 0;
        std::uint64_t epoch_ = 0;
        std::vector<std::pair<const void*, std::size_t>> path_;
        const void* leaf_ = nullptr;
        std::size_t index_ = 0;
    };

    // Entries are seen in place: what they show stays valid until the tree
    // next changes (a put, erase, commit, roll back or reset) or the cache
    // is trimmed.
    Status find(std::string_view key, std::optional<EntryView>* entry);
    Status seek(std::string_view key, Seek mode, std::optional<EntryView>* entry,
                Cursor* cursor = nullptr);
    // The entry after (or before) the cursor's. REQUIRES: cursor.usable(*this).
    Status step(Cursor& cursor, bool forward, std::optional<EntryView>* entry);

    // Adds an entry, or replaces the data of the entry with the same key.
    Status put(std::string_view key, std::string_view data);
    // Removes the entry with `key`; `*erased` tells whether there was one.
    Status erase(std::string_view key, bool* erased = nullptr);

    // True when there are changes since the last commit or rollback.
    bool changed() const { return root_ != committed_; }
    // Writes every changed page, children before parents, and reports the
    // new root address (0 for an empty tree). After success the tree is
    // clean; call committed() once the change is durable.
    Status flush(PageWriter& writer, std::uint32_t* rootAddress);
    // Pages the uncommitted change replaces so far.
    const std::vector<Extent>& superseded() const { return superseded_; }
    // The written tree becomes the committed one. Returns the pages the
    // change replaced: their space is free once the change is durable.
    std::vector<Extent> committed();
    // Drops every change since the last commit.
    void rollback();

    // Changes whenever the content may have changed; cursors compare it.
    std::uint64_t generation() const { return generation_; }

    // Visits every page of the committed tree (reading those not cached),
    // parents before children; stops at the first error or when `visit`
    // returns false.
    struct PageInfo {
        std::uint32_t address;
        std::uint32_t spaceBytes;
        int level;
        const EntryBlock* entries;
        std::size_t childCount;
    };
    Status walk(const std::function<bool(const PageInfo&)>& visit);

private:
    struct Node;
    using NodePtr = std::shared_ptr<Node>;
    struct PathStep {
        Node* node;
        std::size_t child;
    };

    Status loadRoot();
    Status child(Node& parent, std::size_t index, Node** out);
    // The same child, held: a changed parent keeps it in its place.
    Status childRef(Node& parent, std::size_t index, std::shared_ptr<Node>* out);
    Status descend(std::string_view key, std::vector<PathStep>* path, Node** leaf);
    Status descendMutable(std::string_view key, std::vector<PathStep>* path, Node** leaf);
    // Makes the nodes of a path found by descend() mutable, in place.
    Status makePathMutable(std::vector<PathStep>& path, Node** leaf);
    // A page of the committed tree, from the cache or else from the file.
    Status cachedPage(std::uint32_t address, std::shared_ptr<Node>* out);
    // Hands the pages a commit wrote to the cache, which owns them from now
    // on like every page read.
    void keepWritten(Node& node);
    void keep(const std::shared_ptr<Node>& node);
    // Fits a committed page for reading (once): no spare room, key heads.
    void prepareForReading(Node& node);
    Status stepLeaf(std::vector<PathStep>& path, Node** leaf, bool forward);
    Status settle(std::vector<PathStep>& path, Node* leaf, std::ptrdiff_t index, bool forward,
                  std::optional<EntryView>* entry, Cursor* cursor);
    Node* makeMutable(NodePtr& slot);
    // Takes the entry buffers of replaced pages that nothing uses any more
    // as spares for the copies of the next change.
    void keepSpares();
    void splitIfNeeded(std::vector<PathStep>& path, Node* node);
    Status mergeIfNeeded(std::vector<PathStep>& path, Node* node);
    // Entries stay in order inside a page by construction, except where a
    // damaged page read earlier brings keys outside its range into a split
    // or merge: only there is the order looked at, and a change that broke
    // it is refused at flush, so no such page is ever written.
    void noteOrder(const EntryBlock& entries, std::size_t at);
    Status flushNode(Node& node, PageWriter& writer);
    Status walkNode(Node& node, const std::function<bool(const PageInfo&)>& visit, bool* stop);

    // Spare buffers for copied pages, at most this much memory in all.
    static constexpr std::size_t kMaxSpareBytes = 8 << 20;

    PageReader& reader_;
    std::vector<EntryBlock> spares_;
    std::size_t spareBytes_ = 0;
    PageCache& cache_;
    std::uint64_t owner_;
    // The view of the file pages are cached under (see PageCache), and the
    // change counter it has reached.
    std::uint64_t view_ = 0;
    bool previousViewHolds_ = false;
    std::uint32_t counter_ = 0;
    std::uint32_t rootAddress_ = 0;
    NodePtr root_;       // null until loaded; the current tree
    NodePtr committed_;  // the root of the committed tree
    std::vector<Extent> superseded_;
    std::vector<NodePtr> replaced_;      // committed pages the change copied
    std::vector<std::uint8_t> encoded_;  // the page being written, kept for its memory
    std::uint64_t generation_ = 0;
    bool disordered_ = false;
    std::vector<PathStep> readPath_;  // seek's and step's path, kept for its capacity
};

}  // namespace chronoly
