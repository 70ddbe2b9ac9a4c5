#pragma once
// Which copy of the program performs an occurrence. Copies on one machine
// or on several that share the folder have only the record file's
// byte-range locks in common, so the claim is one: named lock 16 + 4·ID
// for task ID. A copy holds it from choosing the task to committing the
// task's move and its history record, which covers any question it asks
// meanwhile; another copy that finds it held leaves the task alone.
//
// A lock dies with its process, but a stopped process keeps it. So the
// holder also holds one of three pulse locks (17, 18, 19 + 4·ID) and moves
// on to the next on every timer tick, including the ticks that come while
// it waits for the user. A copy that sees the same pulse lock held over
// kStoppedAfter of its passes takes the task over without the lock. Three
// locks in a ring, not one lock taken and dropped: copies whose timers run
// at the same rate would otherwise sample a toggling lock just at its
// edge and see it stand still by chance. The commit itself compares the
// task with what was read, so a stopped copy that wakes up late loses that
// race and performs nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "store/file/record_file.h"

namespace chronoly {

class OccurrenceClaims {
public:
    static constexpr int kStoppedAfter = 4;

    enum class Claim {
        Ours,       // this copy holds the claim
        TakenOver,  // the holder stopped; this copy goes on without the lock
        OtherCopy,  // a live copy handles the task
    };

    // Claims task `id` in `file`. One claim at a time: a held one is let go
    // first.
    Claim claim(const std::shared_ptr<RecordFile>& file, std::int32_t id);
    void release();
    // Moves the held claim's pulse on; called on every timer tick.
    void beat();
    // Starts a new pass: what was seen of other copies' pulses two passes
    // ago and not since is forgotten.
    void newPass() { ++pass_; }

    static constexpr int kPulses = 3;
    static std::uint64_t claimLock(std::int32_t id) {
        return 16 + 4 * static_cast<std::uint64_t>(id);
    }
    static std::uint64_t pulseLock(std::int32_t id, int pulse) {
        return claimLock(id) + 1 + static_cast<std::uint64_t>(pulse);
    }

private:
    struct Held {
        std::shared_ptr<RecordFile> file;
        std::int32_t id = 0;
        int pulse = -1;  // the pulse lock held, -1 before the first
    };
    struct Seen {
        int pulse = -1;  // the pulse lock seen held, -1 for none
        int still = 0;
        std::uint64_t pass = 0;
    };

    bool stopped(RecordFile& file, std::int32_t id);

    std::optional<Held> held_;
    std::map<std::int32_t, Seen> seen_;
    std::uint64_t pass_ = 0;
};

}  // namespace chronoly
