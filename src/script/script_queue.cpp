/*
 * Keeps script steps in a vector guarded by one mutex. Every member holds the lock for its whole
 * body, so append adds a script in one piece, and front, size and snapshot return copies that stay
 * valid after the lock is released. No call order is needed: on an empty queue, front gives
 * nullopt and popFront does nothing.
 */
#include "script/script_queue.h"

namespace chronoly {

void ScriptQueue::append(std::vector<ScriptQueueEntry> entries) {
    std::lock_guard lock(mutex_);
    for (ScriptQueueEntry& entry : entries) entries_.push_back(std::move(entry));
}

std::optional<ScriptQueueEntry> ScriptQueue::front() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    return entries_.front();
}

void ScriptQueue::popFront() {
    std::lock_guard lock(mutex_);
    // Erasing the first element shifts the rest down, which keeps entries in arrival order.
    if (!entries_.empty()) entries_.erase(entries_.begin());
}

void ScriptQueue::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t ScriptQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::vector<ScriptQueueEntry> ScriptQueue::snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

}  // namespace chronoly
