#include "store/file/entry_tree.h"

#include <algorithm>
#include <cassert>

namespace chronoly {

struct EntryTree::Node {
    std::uint32_t address = 0;     // 0 until written
    std::uint32_t spaceBytes = 0;  // space held in the file once written
    int level = 0;
    bool dirty = false;          // created or copied since the last commit
    std::vector<Entry> entries;  // leaf entries, or an index page's separators
    std::vector<std::uint32_t> childAddresses;
    std::vector<NodePtr> children;  // null until read

    bool isLeaf() const { return level == 0; }

    // Moves the items from `first` on (entries of a leaf, children of an
    // index page) to the empty `tail` and gives the separator that goes up
    // between the two: the first key of the tail, or for an index page the
    // separator before child `first`. REQUIRES: 0 < first < item count.
    std::string moveTail(std::size_t first, Node& tail) {
        const auto at = static_cast<std::ptrdiff_t>(first);
        if (isLeaf()) {
            tail.entries.assign(std::make_move_iterator(entries.begin() + at),
                                std::make_move_iterator(entries.end()));
            entries.erase(entries.begin() + at, entries.end());
            return tail.entries.front().key;
        }
        tail.entries.assign(std::make_move_iterator(entries.begin() + at),
                            std::make_move_iterator(entries.end()));
        tail.childAddresses.assign(childAddresses.begin() + at, childAddresses.end());
        tail.children.assign(children.begin() + at, children.end());
        std::string separator = std::move(entries[first - 1].key);
        entries.resize(first - 1);
        childAddresses.resize(first);
        children.resize(first);
        return separator;
    }

    std::size_t boundSize() const {
        std::size_t size = kPageHeaderSize + 4 * childAddresses.size();
        for (const Entry& e : entries) size += entryBoundSize(e);
        return size;
    }

    // Index of the child whose range holds `key`.
    std::size_t childFor(std::string_view key) const {
        auto it = std::upper_bound(entries.begin(), entries.end(), key,
                                   [](std::string_view k, const Entry& e) { return k < e.key; });
        return static_cast<std::size_t>(it - entries.begin());
    }
    std::size_t lowerBound(std::string_view key) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const Entry& e, std::string_view k) { return e.key < k; });
        return static_cast<std::size_t>(it - entries.begin());
    }
    std::size_t upperBound(std::string_view key) const {
        auto it = std::upper_bound(entries.begin(), entries.end(), key,
                                   [](std::string_view k, const Entry& e) { return k < e.key; });
        return static_cast<std::size_t>(it - entries.begin());
    }
};

namespace {

Status damaged(std::uint32_t address, const std::string& why) {
    return Status::driver(driver_err::kDamagedFile,
                          "Damaged page at offset " + std::to_string(address) + ": " + why);
}

}  // namespace

void EntryTree::reset(std::uint32_t rootAddress) {
    rootAddress_ = rootAddress;
    loaded_.clear();
    root_.reset();
    committed_.reset();
    superseded_.clear();
    ++generation_;
}

Status EntryTree::loadRoot() {
    if (root_) return Status::success();
    auto node = std::make_shared<Node>();
    if (rootAddress_ != 0) {
        Page page;
        std::uint32_t space = 0;
        Status s = reader_.readPage(rootAddress_, &page, &space);
        if (!s.ok()) return s;
        if (page.level >= kMaxLevels) return damaged(rootAddress_, "too many levels");
        node->address = rootAddress_;
        node->spaceBytes = space;
        node->level = page.level;
        node->entries = std::move(page.entries);
        node->childAddresses = std::move(page.children);
        node->children.resize(node->childAddresses.size());
    }
    root_ = node;
    committed_ = node;
    return Status::success();
}

Status EntryTree::child(Node& parent, std::size_t index, NodePtr* out) {
    NodePtr& slot = parent.children[index];
    if (!slot) {
        const std::uint32_t address = parent.childAddresses[index];
        // A page listed under several parents (only a damaged file does
        // that) is decoded once, so such a file cannot multiply the work.
        if (auto seen = loaded_.find(address); seen != loaded_.end()) {
            if (NodePtr node = seen->second.lock(); node && node->level + 1 == parent.level) {
                slot = node;
                *out = slot;
                return Status::success();
            }
        }
        Page page;
        std::uint32_t space = 0;
        Status s = reader_.readPage(address, &page, &space);
        if (!s.ok()) return s;
        // Levels fall by one at each step down, which also rules out cycles.
        if (page.level + 1 != parent.level) return damaged(address, "level out of order");
        auto node = std::make_shared<Node>();
        node->address = address;
        node->spaceBytes = space;
        node->level = page.level;
        node->entries = std::move(page.entries);
        node->childAddresses = std::move(page.children);
        node->children.resize(node->childAddresses.size());
        loaded_[address] = node;
        slot = std::move(node);
    }
    *out = slot;
    return Status::success();
}

Status EntryTree::descend(std::string_view key, std::vector<PathStep>* path, Node** leaf) {
    Status s = loadRoot();
    if (!s.ok()) return s;
    Node* node = root_.get();
    while (!node->isLeaf()) {
        const std::size_t i = node->childFor(key);
        NodePtr next;
        s = child(*node, i, &next);
        if (!s.ok()) return s;
        if (path) path->push_back({node, i});
        node = next.get();
    }
    *leaf = node;
    return Status::success();
}

EntryTree::Node* EntryTree::makeMutable(NodePtr& slot) {
    if (slot->dirty) return slot.get();
    if (slot->address != 0) superseded_.push_back({slot->address, slot->spaceBytes});
    auto copy = std::make_shared<Node>(*slot);
    copy->dirty = true;
    copy->address = 0;
    copy->spaceBytes = 0;
    slot = std::move(copy);
    ++generation_;
    return slot.get();
}

Status EntryTree::descendMutable(std::string_view key, std::vector<PathStep>* path, Node** leaf) {
    Status s = loadRoot();
    if (!s.ok()) return s;
    Node* node = makeMutable(root_);
    while (!node->isLeaf()) {
        const std::size_t i = node->childFor(key);
        NodePtr next;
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

Status EntryTree::stepLeaf(std::vector<PathStep>& path, Node** leaf, bool forward) {
    while (!path.empty()) {
        PathStep& step = path.back();
        const bool canMove = forward ? step.child + 1 < step.node->children.size() : step.child > 0;
        if (!canMove) {
            path.pop_back();
            continue;
        }
        step.child = forward ? step.child + 1 : step.child - 1;
        NodePtr next;
        Status s = child(*step.node, step.child, &next);
        if (!s.ok()) return s;
        Node* node = next.get();
        while (!node->isLeaf()) {
            const std::size_t i = forward ? 0 : node->children.size() - 1;
            s = child(*node, i, &next);
            if (!s.ok()) return s;
            path.push_back({node, i});
            node = next.get();
        }
        *leaf = node;
        return Status::success();
    }
    *leaf = nullptr;
    return Status::success();
}

Status EntryTree::find(std::string_view key, std::optional<Entry>* entry) {
    entry->reset();
    Node* leaf = nullptr;
    Status s = descend(key, nullptr, &leaf);
    if (!s.ok()) return s;
    const std::size_t i = leaf->lowerBound(key);
    if (i < leaf->entries.size() && leaf->entries[i].key == key) *entry = leaf->entries[i];
    return Status::success();
}

Status EntryTree::seek(std::string_view key, Seek mode, std::optional<Entry>* entry,
                       Cursor* cursor) {
    entry->reset();
    std::vector<PathStep> path;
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
                         std::optional<Entry>* entry, Cursor* cursor) {
    // Step over page boundaries (and any empty pages a damaged file holds).
    while (leaf && (i < 0 || i >= static_cast<std::ptrdiff_t>(leaf->entries.size()))) {
        Status s = stepLeaf(path, &leaf, forward);
        if (!s.ok()) return s;
        if (leaf) i = forward ? 0 : static_cast<std::ptrdiff_t>(leaf->entries.size()) - 1;
    }
    if (cursor) cursor->leaf_ = nullptr;
    if (!leaf) return Status::success();
    *entry = leaf->entries[static_cast<std::size_t>(i)];
    if (cursor) {
        cursor->generation_ = generation_;
        cursor->path_.clear();
        for (const PathStep& p : path) cursor->path_.push_back({p.node, p.child});
        cursor->leaf_ = leaf;
        cursor->index_ = static_cast<std::size_t>(i);
    }
    return Status::success();
}

Status EntryTree::step(Cursor& cursor, bool forward, std::optional<Entry>* entry) {
    entry->reset();
    assert(cursor.usable(*this));
    // The cursor's nodes are alive: nothing was freed since it was made.
    std::vector<PathStep> path;
    for (const auto& [node, child] : cursor.path_) {
        path.push_back({static_cast<Node*>(const_cast<void*>(node)), child});
    }
    Node* leaf = static_cast<Node*>(const_cast<void*>(cursor.leaf_));
    const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(cursor.index_) + (forward ? 1 : -1);
    return settle(path, leaf, i, forward, entry, &cursor);
}

Status EntryTree::put(Entry entry) {
    std::vector<PathStep> path;
    Node* leaf = nullptr;
    Status s = descendMutable(entry.key, &path, &leaf);
    if (!s.ok()) return s;
    const std::size_t i = leaf->lowerBound(entry.key);
    if (i < leaf->entries.size() && leaf->entries[i].key == entry.key) {
        leaf->entries[i].data = std::move(entry.data);
    } else {
        leaf->entries.insert(leaf->entries.begin() + static_cast<std::ptrdiff_t>(i),
                             std::move(entry));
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
            for (const Entry& e : node->entries) sizes.push_back(entryBoundSize(e));
        } else {
            for (std::size_t j = 0; j < node->children.size(); ++j) {
                sizes.push_back(4 + (j == 0 ? 0 : entryBoundSize(node->entries[j - 1])));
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
                newRoot->entries.push_back({std::move(separators[p]), {}});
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
            parent->entries.insert(parent->entries.begin() + at,
                                   Entry{std::move(separators[p]), {}});
        }
    }
}

Status EntryTree::erase(std::string_view key, bool* erased) {
    if (erased) *erased = false;
    std::optional<Entry> existing;
    Status s = find(key, &existing);
    if (!s.ok() || !existing) return s;
    std::vector<PathStep> path;
    Node* leaf = nullptr;
    s = descendMutable(key, &path, &leaf);
    if (!s.ok()) return s;
    const std::size_t i = leaf->lowerBound(key);
    assert(i < leaf->entries.size() && leaf->entries[i].key == key);
    leaf->entries.erase(leaf->entries.begin() + static_cast<std::ptrdiff_t>(i));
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
        NodePtr leftNode, rightNode;
        Status s = child(*parent, left, &leftNode);
        if (!s.ok()) return s;
        s = child(*parent, right, &rightNode);
        if (!s.ok()) return s;
        const std::size_t separatorSize =
            leftNode->isLeaf() ? 0 : entryBoundSize(parent->entries[left]);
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
        if (!target->isLeaf()) target->entries.push_back({parent->entries[left].key, {}});
        target->entries.insert(target->entries.end(), absorbed->entries.begin(),
                               absorbed->entries.end());
        target->childAddresses.insert(target->childAddresses.end(),
                                      absorbed->childAddresses.begin(),
                                      absorbed->childAddresses.end());
        target->children.insert(target->children.end(), absorbed->children.begin(),
                                absorbed->children.end());
        parent->entries.erase(parent->entries.begin() + static_cast<std::ptrdiff_t>(left));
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
        Status s = child(*root_, 0, &only);
        if (!s.ok()) return s;
        if (!root_->dirty && root_->address != 0) {
            superseded_.push_back({root_->address, root_->spaceBytes});
        }
        root_ = only;
    }
    return Status::success();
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
    // A damaged page read earlier can bring keys outside its range into a
    // change (a merge, an insert beside them); never write such a page.
    for (std::size_t i = 1; i < node.entries.size(); ++i) {
        if (!(node.entries[i - 1].key < node.entries[i].key)) {
            return Status::driver(driver_err::kDamagedFile,
                                  "Entries out of order: the file's tree is damaged");
        }
    }
    // Lend the entries to the page for encoding instead of copying them.
    Page page;
    page.level = static_cast<std::uint8_t>(node.level);
    page.children = node.childAddresses;
    std::swap(page.entries, node.entries);
    std::vector<std::uint8_t> bytes = encodePage(page);
    std::swap(page.entries, node.entries);
    Status s = writer.writePage(bytes, &node.address, &node.spaceBytes);
    if (!s.ok()) return s;
    node.dirty = false;
    loaded_.erase(node.address);  // whatever was known at this address is gone
    return Status::success();
}

Status EntryTree::flush(PageWriter& writer, std::uint32_t* rootAddress) {
    *rootAddress = rootAddress_;
    if (!changed()) return Status::success();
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

std::vector<Extent> EntryTree::committed() {
    committed_ = root_;
    rootAddress_ = root_ ? root_->address : 0;
    ++generation_;
    return std::exchange(superseded_, {});
}

void EntryTree::rollback() {
    root_ = committed_;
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
        NodePtr next;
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
