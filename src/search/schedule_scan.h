#pragma once
// One search run over the schedule as a progress job: at most a hundred
// records per tick, in the order its scan plan chose, testing the stop
// field first and then every criterion. Select tags each match, Unselect
// clears its tag, Edit pauses at each match until it is stepped again.
//
// The scan remembers the last record it read and starts each tick from
// there, so another user of the Schedule declaration between two ticks
// cannot move it.

#include <cstdint>
#include <optional>
#include <string>

#include "search/progress.h"
#include "search/scan_plan.h"
#include "search/tag_service.h"
#include "store/records/record_store.h"

namespace chronoly {

class ScheduleScan final : public ProgressJob {
public:
    static constexpr int kRecordsPerTick = 100;

    ScheduleScan(RecordStore& store, TagService& tags, SearchCriteria criteria,
                 SearchAction action);

    // Counts what is to be read and positions at the first record; false
    // when the schedule cannot be read. REQUIRES: the Schedule table is open.
    Task<bool> start();
    Task<bool> step() override;
    std::string percentText() const override;
    std::string countText() const override;

    const ScanPlan& plan() const { return plan_; }
    // Edit: the match the scan paused at, until the next step.
    const std::optional<Record>& match() const { return match_; }
    bool finished() const { return finished_; }
    std::uint32_t read() const { return read_; }
    std::uint32_t total() const { return total_; }
    std::uint32_t found() const { return found_; }

private:
    Task<bool> readNext(Record& task);
    bool readInOrder(Record& task);
    Task<bool> readTagged(Record& task);
    Task<bool> act(const Record& task);
    void end() { finished_ = true; }

    RecordStore& store_;
    TagService& tags_;
    SearchCriteria criteria_;
    SearchAction action_;
    ScanPlan plan_;
    std::uint32_t total_ = 0;
    std::uint32_t read_ = 0;
    std::uint32_t found_ = 0;
    std::string lastPosition_;   // key and physical order
    std::uint32_t lastTag_ = 0;  // tag walk
    bool resync_ = false;
    bool inPrelude_ = false;
    bool finished_ = false;
    std::optional<Record> match_;
};

}  // namespace chronoly
