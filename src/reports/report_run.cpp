/*
 * Runs one report: start() takes the record count and positions the table on the report's key,
 * then tick() reads a batch of records into detail bands and tracks the whole-number percentage
 * until the table runs out, fails or is cancelled, and finish() turns quick scanning off again.
 */
#include "reports/report_run.h"

#include <algorithm>

#include "runtime/picture.h"
#include "store/file/status.h"

namespace chronoly {

int progressPercent(std::uint32_t processed, std::uint32_t toProcess) {
    if (toProcess == 0) return 0;
    // Multiplying in 64 bits keeps processed * 100 from overflowing. For example, 1 of 3 gives 33.
    // A count above toProcess still shows 100.
    const std::uint64_t percent = std::uint64_t{processed} * 100 / toProcess;
    return static_cast<int>(std::min<std::uint64_t>(percent, 100));
}

ReportRun::ReportRun(RecordStore& store, ReportDefinition definition)
    : store_(store), definition_(std::move(definition)), table_(definition_.table(store)) {}

bool ReportRun::start() {
    toProcess_ = table_.recordCount();
    table_.send("QUICKSCAN=on");
    return table_.positionByKey(definition_.key);
}

ReportRun::State ReportRun::tick() {
    percentChanged_ = false;
    for (int i = 0; i < kRecordsPerTick && state_ == State::Reading; ++i) {
        Record record = table_.newRecord();
        // A failed read ends the run. Only the not-available error counts as reaching the end; any
        // other error marks the run Failed.
        if (!table_.next(record)) {
            state_ =
                store_.error().code == err::kRecordNotAvailable ? State::Completed : State::Failed;
            break;
        }
        ++processed_;
        details_.push_back(definition_.detail(record));
        const int percent = progressPercent(processed_, toProcess_);
        if (percent != percent_) {
            percent_ = percent;
            percentChanged_ = true;
        }
    }
    return state_;
}

void ReportRun::finish() { table_.send("QUICKSCAN=off"); }

std::string ReportRun::percentText() const {
    // The number picture is parsed once and reused for every call.
    static const Picture kPercent = *Picture::fromToken("@N3");
    return formatNumber(kPercent, percent_) + "% Completed";
}

}  // namespace chronoly
