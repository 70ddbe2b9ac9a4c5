#pragma once
// The queue of script steps waiting to be performed, first in first out.
// The timer's pass takes steps from the front, a task's start appends its
// whole script at the back, and the status window reads copies; each of
// these is one locked operation, so they may come from different threads.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/layout/record.h"

namespace chronoly {

struct ScriptQueueEntry {
    // A copy of the whole step record (Scripting layout).
    Record step;
    std::int32_t dueDate = 0;  // day count
    std::int32_t dueTime = 0;  // time value; the step is due strictly after it
    // What starting the task's program returned.
    std::uint16_t startResult = 0;
};

class ScriptQueue {
public:
    void append(std::vector<ScriptQueueEntry> entries);
    std::optional<ScriptQueueEntry> front() const;
    // Removes the first entry; nothing when the queue is empty.
    void popFront();
    void clear();
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::vector<ScriptQueueEntry> snapshot() const;

private:
    mutable std::mutex mutex_;
    std::vector<ScriptQueueEntry> entries_;
};

}  // namespace chronoly
