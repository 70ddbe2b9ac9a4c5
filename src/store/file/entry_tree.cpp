#include "store/file/entry_tree.h"

#include <algorithm>
#include <cassert>

namespace chronoly {

struct EntryTree::Node : CachedPage {
    std::uint32_t address = 0;     // 0 until written
    std::uint32_t spaceBytes = 0;  // space held in the file once written
    int level = 0;
    bool dirty = false;  // created or copied since the last commit
    EntryBlock entries;  // leaf entries, or an index page's separators
    KeyHeads heads;      // built for committed pages only
    std::vector<std::uint32_t> childAddresses;
    // A changed page holds its children (null until read); a committed
    // page leaves them to the cache and only remembers where it found them
    // while the cache's epoch stays `seenEpoch`.
    std::vector<NodePtr> children;
    std::vector<Node*> seen;
    std::uint64_t seenEpoch = ~std::uint64_t{0};

    bool isLeaf() const { return level == 0; }

    // Moves the items from `first` on (entries of a leaf, children of an
    // index page) to the empty `tail` and gives the separator that goes up
    // between the two: the first key of the tail, or for an index page the
    // separator before child `first`. REQUIRES: 0 < first < item count.
    std::string moveTail(std::size_t first, Node& tail) {
        tail.entries.appendFrom(entries, first);
        if (isLeaf()) {
            entries.truncate(first);
            return std::string(tail.entries.key(0));
        }
        const auto at = static_cast<std::ptrdiff_t>(first);
        tail.childAddresses.assign(childAddresses.begin() + at, childAddresses.end());
        tail.children.assign(children.begin() + at, children.end());
        std::string separator(entries.key(first - 1));
        entries.truncate(first - 1);
        childAddresses.resize(first);
        children.resize(first);
        return separator;
    }

    std::size_t boundSize() const {
        return kPageHeaderSize + 4 * childAddresses.size() + entries.boundSize();
    }

    // Index of the child whose range holds `key`.
    std::size_t childFor(std::string_view key) const { return upperBound(key); }
    std::size_t lowerBound(std::string_view key) const {
        return searchable() ? heads.lowerBound(entries, key) : entries.lowerBound(key);
    }
    std::size_t upperBound(std::string_view key) const {
        return searchable() ? heads.upperBound(entries, key) : entries.upperBound(key);
    }
    // A committed page is searched through its key heads once it has them.
    bool searchable() const { return !dirty && heads.covers(entries); }

    void take(PageContent& page, std::uint32_t at, std::uint32_t space) {
        address = at;
        spaceBytes = space;
        level = page.level;
        entries = std::move(page.entries);
        childAddresses = std::move(page.children);
        children.resize(childAddresses.size());
        heads.build(entries);
    }

    // What the page takes in memory, its children's places included.
    std::size_t memoryBytes() const {
        return sizeof(Node) + entries.memoryBytes() + heads.memoryBytes() +
               childAddresses.capacity() * (sizeof(std::uint32_t) + sizeof(Node*)) +
               children.capacity() * sizeof(NodePtr);
    }
};

namespace {

// What an entry may add to its bytes in a packed page: flag and both lengths.
constexpr std::size_t kEntryBound = 5;

// Whether the entries next to position i (i - 1, i, i + 1, as far as
// they exist) are in ascending order.
bool ascendingAround(const EntryBlock& entries, std::size_t i) {
    const std::size_t first = i > 0 ? i - 1 : 0;
    const std::size_t last = std::min(i + 1, entries.size() - 1);
    for (std::size_t j = first; j < last; ++j) {
        if (!(entries.key(j) < entries.key(j + 1))) return false;
    }
    return true;
}

Status damaged(std::uint32_t address, const std::string& why) {
    return Status::driver(driver_err::kDamagedFile,
                          "Damaged page at offset " + std::to_string(address) + ": " + why);
}

}  // namespace

EntryTree::~EntryTree() { cache_.forgetOwner(owner_); }

void EntryTree::reset(std::uint32_t rootAddress) {
    disordered_ = false;
    replaced_.clear();
    rootAddress_ = rootAddress;
    // Another writer changed the file: a new view. If it made a single
    // change, it wrote only where no page of ours was, and our pages hold.
    const std::uint32_t counter = reader_.stateCounter();
    previousViewHolds_ = view_ != 0 && counter == counter_ + 1;
    counter_ = counter;
    ++view_;
    // Committed pages found through the cache are looked up anew.
    cache_.invalidate();
    root_.reset();
    committed_.reset();
    superseded_.clear();
    ++generation_;
}

Status EntryTree::loadRoot() {
    if (root_) return Status::success();
    NodePtr node;
    if (rootAddress_ != 0) {
        Status s = cachedPage(rootAddress_, &node);
        if (!s.ok()) return s;
        if (node->level >= kMaxLevels) return damaged(rootAddress_, "too many levels");
    } else {
        node = std::make_shared<Node>();
    }
    root_ = node;
    committed_ = node;
    return Status::success();
}

Status EntryTree::cachedPage(std::uint32_t address, NodePtr* out) {
    // A page listed under several parents (only a damaged file does that)
    // is decoded once too, so such a file cannot multiply the work.
    if (auto kept = cache_.find(owner_, address, view_, previousViewHolds_)) {
        *out = std::static_pointer_cast<Node>(std::move(kept));
        return Status::success();
    }
    PageContent page;
    std::uint32_t space = 0;
    Status s = reader_.readPage(address, &page, &space);
    if (!s.ok()) return s;
    auto node = std::make_shared<Node>();
    node->take(page, address, space);
    cache_.insert(owner_, address, view_, node, node->memoryBytes());
    *out = std::move(node);
    return Status::success();
}

Status EntryTree::childRef(Node& parent, std::size_t index, NodePtr* out) {
    if (parent.dirty) {
        NodePtr& slot = parent.children[index];
        if (!slot) {
            Status s = cachedPage(parent.childAddresses[index], &slot);
            if (!s.ok()) return s;
        }
        *out = slot;
    } else {
        Status s = cachedPage(parent.childAddresses[index], out);
        if (!s.ok()) return s;
    }
    // Levels fall by one at each step down, which also rules out cycles.
    if ((*out)->level + 1 != parent.level) {
        return damaged(parent.childAddresses[index], "level out of order");
    }
    prepareForReading(**out);
    return Status::success();
}

Status EntryTree::child(Node& parent, std::size_t index, Node** out) {
    if (parent.dirty) {
        if (Node* held = parent.children[index].get()) {
            *out = held;
            return Status::success();
        }
        NodePtr node;
        Status s = childRef(parent, index, &node);
        *out = node.get();
        return s;
    }
    // The hot path of every read: a committed page remembers where its
    // children were, for as long as the cache keeps them all.
    if (parent.seenEpoch != cache_.epoch()) {
        parent.seen.assign(parent.childAddresses.size(), nullptr);
        parent.seenEpoch = cache_.epoch();
    }
    if (Node* seen = parent.seen[index]) {
        cache_.touch(*seen);
        *out = seen;
        return Status::success();
    }
    NodePtr node;
    Status s = childRef(parent, index, &node);
    if (!s.ok()) return s;
    // Looking it up may have let other pages go.
    if (parent.seenEpoch == cache_.epoch()) parent.seen[index] = node.get();
    *out = node.get();
    return Status::success();
}

void EntryTree::prepareForReading(Node& node) {
    if (node.dirty || node.heads.covers(node.entries)) return;
    // A written page no longer changes: what it kept room for is waste. Many
    // are replaced before anyone reads them, so this waits for a read.
    node.entries.shrinkToFit();
    node.childAddresses.shrink_to_fit();
    node.children.shrink_to_fit();
    node.heads.build(node.entries);
    if (node.address != 0) cache_.resize(owner_, node.address, node.memoryBytes());
}

Status EntryTree::descend(std::string_view key, std::vector<PathStep>* path, Node** leaf) {
    Status s = loadRoot();
    if (!s.ok()) return s;
    prepareForReading(*root_);
    Node* node = root_.get();
    while (!node->isLeaf()) {
        const std::size_t i = node->childFor(key);
        Node* next = nullptr;
        s = child(*node, i, &next);
        if (!s.ok()) return s;
        if (path) path->push_back({node, i});
        node = next;
    }
    *leaf = node;
    return Status::success();
}

EntryTree::Node* EntryTree::makeMutable(NodePtr& slot) {
    if (slot->dirty) return slot.get();
    if (slot->address != 0) superseded_.push_back({slot->address, slot->spaceBytes});
    auto copy = std::make_shared<Node>();
    copy->dirty = true;
    copy->level = slot->level;
    // A change copies hundreds of pages; the buffers of pages that earlier
    // changes replaced take the copies without asking malloc for memory.
    if (!spares_.empty()) {
        spareBytes_ -= spares_.back().capacityBytes();
        copy->entries = std::move(spares_.back());
        spares_.pop_back();
    }
    copy->entries = slot->entries;
    copy->childAddresses = slot->childAddresses;
    copy->children = slot->children;
    replaced_.push_back(std::move(slot));
    slot = std::move(copy);
    ++generation_;
    return slot.get();
}

void EntryTree::keepSpares() {
    // Parents come before their children: dropping a parent lets go of
    // its children, which are then ours alone too.
    for (NodePtr& old : replaced_) {
        if (old.use_count() == 1 && spareBytes_ < kMaxSpareBytes) {
            spareBytes_ += old->entries.capacityBytes();
            spares_.push_back(std::move(old->entries));
        }
        old.reset();
    }
    replaced_.clear();
}

Status EntryTree::descendMutable(std::string_view key, std::vector<PathStep>* path, Node** leaf) {
    Status s = loadRoot();
    if (!s.ok()) return s;
    Node* node = makeMutable(root_);
    while (!node->isLeaf()) {
        const std::size_t i = node->childFor(key);
        Node* next = nullptr;
        s = child(*node, i, &next);
        if (!s.ok()) return s;
        Node* mutableChild = makeMutable(node->children[i]);
        node->childAddresses[i] = 0;
        path->push_back({node, i});
        node = mutableChild;
    }
    *leaf = node;
    return Status::success();
}

Status EntryTree::makePathMutable(std::vector<PathStep>& path, Node** leaf) {
    // Every node on the path is loaded already: follow the same children.
    Node* node = makeMutable(root_);
    for (PathStep& step : path) {
        step.node = node;
        NodePtr& slot = node->children[step.child];
        if (!slot) {
            Status s = childRef(*node, step.child, &slot);
            if (!s.ok()) return s;
        }
        node = makeMutable(slot);
        step.node->childAddresses[step.child] = 0;
    }
    *leaf = node;
    return Status::success();
}

Status EntryTree::stepLeaf(std::vector<PathStep>& path, Node** leaf, bool forward) {
    while (!path.empty()) {
        PathStep& step = path.back();
        const bool canMove = forward ? step.child + 1 < step.node->children.size() : step.child > 0;
        if (!canMove) {
            path.pop_back();
            continue;
        }
        step.child = forward ? step.child + 1 : step.child - 1;
        Node* node = nullptr;
        Status s = child(*step.node, step.child, &node);
        if (!s.ok()) return s;
        while (!node->isLeaf()) {
            const std::size_t i = forward ? 0 : node->children.size() - 1;
            Node* next = nullptr;
            s = child(*node, i, &next);
            if (!s.ok()) return s;
            path.push_back({node, i});
            node = next;
        }
        *leaf = node;
        return Status::success();
    }
    *leaf = nullptr;
    return Status::success();
}

Status EntryTree::find(std::string_view key, std::optional<EntryView>* entry) {
    entry->reset();
    Node* leaf = nullptr;
    Status s = descend(key, nullptr, &leaf);
    if (!s.ok()) return s;
    const std::size_t i = leaf->lowerBound(key);
    if (i < leaf->entries.size() && leaf->entries.key(i) == key) *entry = leaf->entries.at(i);
    return Status::success();
}

Status EntryTree::seek(std::string_view key, Seek mode, std::optional<EntryView>* entry,
                       Cursor* cursor) {
    entry->reset();
    std::vector<PathStep>& path = readPath_;
    path.clear();
    Node* leaf = nullptr;
    Status s = descend(key, &path, &leaf);
    if (!s.ok()) return s;
    const bool forward = mode == Seek::AtOrAfter || mode == Seek::After;
    std::ptrdiff_t i = 0;
    switch (mode) {
        case Seek::AtOrAfter:
            i = static_cast<std::ptrdiff_t>(leaf->lowerBound(key));
            break;
        case Seek::After:
            i = static_cast<std::ptrdiff_t>(leaf->upperBound(key));
            break;
        case Seek::Before:
            i = static_cast<std::ptrdiff_t>(leaf->lowerBound(key)) - 1;
            break;
        case Seek::AtOrBefore:
            i = static_cast<std::ptrdiff_t>(leaf->upperBound(key)) - 1;
            break;
    }
    return settle(path, leaf, i, forward, entry, cursor);
}

Status EntryTree::settle(std::vector<PathStep>& path, Node* leaf, std::ptrdiff_t i, bool forward,
                         std::optional<EntryView>* entry, Cursor* cursor) {
    // Step over page boundaries (and any empty pages a damaged file holds).
    while (leaf && (i < 0 || i >= static_cast<std::ptrdiff_t>(leaf->entries.size()))) {
        Status s = stepLeaf(path, &leaf, forward);
        if (!s.ok()) return s;
        if (leaf) i = forward ? 0 : static_cast<std::ptrdiff_t>(leaf->entries.size()) - 1;
    }
    if (cursor) cursor->leaf_ = nullptr;
    if (!leaf) return Status::success();
    *entry = leaf->entries.at(static_cast<std::size_t>(i));
    if (cursor) {
        cursor->generation_ = generation_;
        cursor->epoch_ = cache_.epoch();
        cursor->path_.clear();
        for (const PathStep& p : path) cursor->path_.push_back({p.node, p.child});
        cursor->leaf_ = leaf;
        cursor->index_ = static_cast<std::size_t>(i);
    }
    return Status::success();
}

Status EntryTree::step(Cursor& cursor, bool forward, std::optional<EntryView>* entry) {
    entry->reset();
    assert(cursor.usable(*this));
    // The cursor's nodes are alive: nothing was freed since it was made.
    std::vector<PathStep>& path = readPath_;
    path.clear();
    for (const auto& [node, child] : cursor.path_) {
        path.push_back({static_cast<Node*>(const_cast<void*>(node)), child});
    }
    Node* leaf = static_cast<Node*>(const_cast<void*>(cursor.leaf_));
    const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(cursor.index_) + (forward ? 1 : -1);
    return settle(path, leaf, i, forward, entry, &cursor);
}

Status EntryTree::put(std::string_view key, std::string_view data) {
    std::vector<PathStep> path;
    Node* leaf = nullptr;
    Status s = descendMutable(key, &path, &leaf);
    if (!s.ok()) return s;
    const std::size_t i = leaf->lowerBound(key);
    if (i < leaf->entries.size() && leaf->entries.key(i) == key) {
        leaf->entries.setData(i, data);
    } else {
        leaf->entries.insert(i, key, data);
    }
    ++generation_;
    splitIfNeeded(path, leaf);
    return Status::success();
}

namespace {

// Where the pieces of an oversized page begin, over items of the given
// sizes (a leaf's entries, or an index page's children with the separator
// before each): pieces of about equal size, none passing `limit` unless a
// single item does. A page just over the limit is halved.
std::vector<std::size_t> pieceStarts(const std::vector<std::size_t>& sizes, std::size_t total,
                                     std::size_t base, std::size_t limit) {
    const std::size_t target = total / (total / limit + 1);
    std::vector<std::size_t> starts = {0};
    std::size_t size = base;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > starts.back() && (size >= target || size + sizes[i] > limit)) {
            starts.push_back(i);
            size = base;
        }
        size += sizes[i];
    }
    return starts;
}

}  // namespace

// A page written elsewhere may be far above the split size; it is cut into
// as many pieces as it takes, and so is every page above it on the path
// the change copied, so that every page this writer leaves is within the
// bound.
void EntryTree::splitIfNeeded(std::vector<PathStep>& path, Node* node) {
    for (;; node = path.back().node, path.pop_back()) {
        if (node->boundSize() <= kSplitBytes) {
            if (path.empty()) return;
            continue;
        }
        const std::size_t total = node->boundSize();
        std::vector<NodePtr> pieces;          // after the first, which stays in `node`
        std::vector<std::string> separators;  // the one going up before each piece
        // A leaf's items are its entries; an index page's are its children,
        // each with the separator before it.
        std::vector<std::size_t> sizes;
        if (node->isLeaf()) {
            for (std::size_t i = 0; i < node->entries.size(); ++i) {
                sizes.push_back(kEntryBound + node->entries.bytes(i).size());
            }
        } else {
            for (std::size_t j = 0; j < node->children.size(); ++j) {
                sizes.push_back(4 + (j == 0 ? 0 : kEntryBound + node->entries.bytes(j - 1).size()));
            }
        }
        const std::vector<std::size_t> starts =
            pieceStarts(sizes, total, kPageHeaderSize, kSplitBytes);
        if (starts.size() < 2) {
            if (path.empty()) return;
            continue;  // one item too big to cut; the page holds it
        }
        for (std::size_t p = starts.size() - 1; p > 0; --p) {
            auto piece = std::make_shared<Node>();
            piece->dirty = true;
            piece->level = node->level;
            separators.insert(separators.begin(), node->moveTail(starts[p], *piece));
            pieces.insert(pieces.begin(), std::move(piece));
        }
        if (path.empty()) {
            auto newRoot = std::make_shared<Node>();
            newRoot->dirty = true;
            newRoot->level = node->level + 1;
            newRoot->childAddresses.push_back(0);
            newRoot->children.push_back(root_);
            for (std::size_t p = 0; p < pieces.size(); ++p) {
                newRoot->entries.append(separators[p], {});
                newRoot->childAddresses.push_back(0);
                newRoot->children.push_back(std::move(pieces[p]));
            }
            root_ = std::move(newRoot);
            // A root over many pieces may need cutting too.
            path.push_back({root_.get(), 0});
            continue;
        }
        const PathStep step = path.back();
        Node* parent = step.node;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const auto at = static_cast<std::ptrdiff_t>(step.child + p);
            parent->children.insert(parent->children.begin() + at + 1, std::move(pieces[p]));
            parent->childAddresses.insert(parent->childAddresses.begin() + at + 1, 0);
            parent->entries.insert(step.child + p, separators[p], {});
        }
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            noteOrder(parent->entries, step.child + p);
        }
    }
}

Status EntryTree::erase(std::string_view key, bool* erased) {
    if (erased) *erased = false;
    std::vector<PathStep> path;
    Node* leaf = nullptr;
    Status s = descend(key, &path, &leaf);
    if (!s.ok()) return s;
    const std::size_t i = leaf->lowerBound(key);
    if (i >= leaf->entries.size() || leaf->entries.key(i) != key) return s;
    s = makePathMutable(path, &leaf);
    if (!s.ok()) return s;
    leaf->entries.erase(i);
    ++generation_;
    if (erased) *erased = true;
    return mergeIfNeeded(path, leaf);
}

Status EntryTree::mergeIfNeeded(std::vector<PathStep>& path, Node* node) {
    while (!path.empty()) {
        const bool empty = node->isLeaf() ? node->entries.empty() : node->children.empty();
        if (!empty && node->boundSize() >= kSplitBytes / 4) break;
        const PathStep step = path.back();
        Node* parent = step.node;
        if (parent->children.size() < 2) break;
        const std::size_t left = step.child > 0 ? step.child - 1 : step.child;
        const std::size_t right = left + 1;
        Node* leftNode = nullptr;
        Node* rightNode = nullptr;
        Status s = child(*parent, left, &leftNode);
        if (!s.ok()) return s;
        s = child(*parent, right, &rightNode);
        if (!s.ok()) return s;
        const std::size_t separatorSize =
            leftNode->isLeaf() ? 0 : kEntryBound + parent->entries.key(left).size();
        if (!empty && leftNode->boundSize() + rightNode->boundSize() + separatorSize >
                          kSplitBytes + kPageHeaderSize) {
            break;
        }
        Node* target = makeMutable(parent->children[left]);
        parent->childAddresses[left] = 0;
        Node* absorbed = parent->children[right].get();
        if (!absorbed->dirty && absorbed->address != 0) {
            superseded_.push_back({absorbed->address, absorbed->spaceBytes});
        }
        const std::size_t junction = target->entries.size();
        if (!target->isLeaf()) target->entries.append(parent->entries.key(left), {});
        target->entries.appendFrom(absorbed->entries);
        noteOrder(target->entries, junction);
        target->childAddresses.insert(target->childAddresses.end(),
                                      absorbed->childAddresses.begin(),
                                      absorbed->childAddresses.end());
        target->children.insert(target->children.end(), absorbed->children.begin(),
                                absorbed->children.end());
        parent->entries.erase(left);
        parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(right));
        parent->childAddresses.erase(parent->childAddresses.begin() +
                                     static_cast<std::ptrdiff_t>(right));
        // The merged page may now be too large only if both were nearly so;
        // splitting it again keeps every page within bounds.
        path.pop_back();
        std::vector<PathStep> upper = path;
        upper.push_back({parent, left});
        splitIfNeeded(upper, target);
        node = parent;
    }
    // A root index page with a single child hands the root down.
    while (!root_->isLeaf() && root_->children.size() == 1) {
        NodePtr only;
        Status s = childRef(*root_, 0, &only);
        if (!s.ok()) return s;
        if (!root_->dirty && root_->address != 0) {
            superseded_.push_back({root_->address, root_->spaceBytes});
        }
        root_ = std::move(only);
    }
    return Status::success();
}

void EntryTree::noteOrder(const EntryBlock& entries, std::size_t at) {
    if (!entries.empty() && !ascendingAround(entries, at)) disordered_ = true;
}

Status EntryTree::flushNode(Node& node, PageWriter& writer) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        Node* c = node.children[i].get();
        if (c && c->dirty) {
            Status s = flushNode(*c, writer);
            if (!s.ok()) return s;
        }
        if (c) node.childAddresses[i] = c->address;
    }
    encodePage(static_cast<std::uint8_t>(node.level), node.childAddresses, node.entries, encoded_);
    Status s = writer.writePage(encoded_, &node.address, &node.spaceBytes);
    if (!s.ok()) return s;
    node.dirty = false;
    cache_.forget(owner_, node.address);  // whatever was known at this address is gone
    return Status::success();
}

Status EntryTree::flush(PageWriter& writer, std::uint32_t* rootAddress) {
    *rootAddress = rootAddress_;
    if (!changed()) return Status::success();
    if (disordered_) {
        return Status::driver(driver_err::kDamagedFile,
                              "Entries out of order: the file's tree is damaged");
    }
    if (root_->isLeaf() && root_->entries.empty()) {
        root_->dirty = false;
        root_->address = 0;
        *rootAddress = 0;
        return Status::success();
    }
    if (root_->dirty) {
        Status s = flushNode(*root_, writer);
        if (!s.ok()) return s;
    }
    *rootAddress = root_->address;
    return Status::success();
}

void EntryTree::keep(const NodePtr& node) {
    // Pages read during the change are kept already.
    if (cache_.find(owner_, node->address, view_, previousViewHolds_) != node) {
        cache_.insert(owner_, node->address, view_, node, node->memoryBytes());
    }
}

void EntryTree::keepWritten(Node& node) {
    for (NodePtr& c : node.children) {
        if (!c) continue;
        keepWritten(*c);
        keep(c);
        c.reset();
    }
    node.seenEpoch = ~std::uint64_t{0};
}

std::vector<Extent> EntryTree::committed() {
    disordered_ = false;
    committed_ = root_;
    keepSpares();
    rootAddress_ = root_ ? root_->address : 0;
    ++generation_;
    // Our own change stays in the view: it says itself which pages it
    // replaced, and those are no pages of the new state.
    counter_ = reader_.stateCounter();
    for (const Extent& e : superseded_) cache_.forget(owner_, e.offset);
    if (rootAddress_ != 0) {
        keepWritten(*root_);
        keep(root_);
    }
    return std::exchange(superseded_, {});
}

void EntryTree::rollback() {
    disordered_ = false;
    root_ = committed_;
    replaced_.clear();
    superseded_.clear();
    ++generation_;
}

Status EntryTree::walkNode(Node& node, const std::function<bool(const PageInfo&)>& visit,
                           bool* stop) {
    if (node.address != 0 &&
        !visit({node.address, node.spaceBytes, node.level, &node.entries, node.children.size()})) {
        *stop = true;
        return Status::success();
    }
    for (std::size_t i = 0; i < node.children.size() && !*stop; ++i) {
        Node* next = nullptr;
        Status s = child(node, i, &next);
        if (!s.ok()) return s;
        s = walkNode(*next, visit, stop);
        if (!s.ok()) return s;
    }
    return Status::success();
}

Status EntryTree::walk(const std::function<bool(const PageInfo&)>& visit) {
    Status s = loadRoot();
    if (!s.ok()) return s;
    bool stop = false;
    return walkNode(*committed_, visit, &stop);
}

}  // namespace chronoly
