#pragma once
// One run of a report: reading its table in key order a few records per
// timer event, so that the progress window stays responsive, counting the
// percentage it shows, and collecting the detail bands. The progress window
// (or chronolyctl, without one) calls start(), then tick() until the run
// ends, then finish().
//
//   ReportRun run(store, definition);
//   if (run.start()) while (run.tick() == ReportRun::State::Reading) {}
//   run.finish();

#include <string>
#include <vector>

#include "reports/report_bands.h"
#include "store/records/record_store.h"

namespace chronoly {

class ReportRun {
public:
    static constexpr int kRecordsPerTick = 25;
    enum class State { Reading, Completed, Failed, Cancelled };

    // REQUIRES: the definition's table is open while the run reads it.
    ReportRun(RecordStore& store, ReportDefinition definition);

    const ReportDefinition& definition() const { return definition_; }
    Table& table() { return table_; }

    // Takes the record count, sends "QUICKSCAN=on" and positions on the
    // report's key. False when the view could not be opened: the caller
    // shows warning 36 and the run reads on all the same.
    bool start();
    // Reads up to kRecordsPerTick records. On Failed the caller shows
    // warning 35 naming definition().tableName.
    State tick();
    void cancel() { state_ = State::Cancelled; }
    // Sends "QUICKSCAN=off".
    void finish();

    State state() const { return state_; }
    std::uint32_t processed() const { return processed_; }
    std::uint32_t toProcess() const { return toProcess_; }
    // 0..100, whole.
    int percent() const { return percent_; }
    // "0% Completed" .. "100% Completed".
    std::string percentText() const;
    // Whether the last tick changed the percentage (the text is rewritten
    // only then).
    bool percentChanged() const { return percentChanged_; }

    const std::vector<Band>& details() const { return details_; }

private:
    RecordStore& store_;
    ReportDefinition definition_;
    Table& table_;
    State state_ = State::Reading;
    std::uint32_t toProcess_ = 0;
    std::uint32_t processed_ = 0;
    int percent_ = 0;
    bool percentChanged_ = false;
    std::vector<Band> details_;
};

// The percentage of `processed` out of `toProcess`, whole and at most 100;
// 0 when there is nothing to process.
int progressPercent(std::uint32_t processed, std::uint32_t toProcess);

}  // namespace chronoly
