#pragma once
// The schedule search once its criteria are taken: select or unselect every
// matching task at once, or step through the matches one at a time for
// editing. The window asks what to do; the questions and reports that
// follow from that go through the store's prompter, so that the runs are
// the same in the desktop program and in tests.

#include <memory>
#include <optional>

#include "search/progress.h"
#include "search/schedule_scan.h"
#include "search/tag_service.h"
#include "store/records/record_store.h"

namespace chronoly {

struct ScheduleSearchParts {
    RecordStore& store;
    TagService& tags;
    ProgressRunner& progress;
};

// How a search window shows its progress.
ProgressLook searchProgressLook();

class ScheduleSearch {
public:
    explicit ScheduleSearch(ScheduleSearchParts parts) : parts_(parts) {}
    ~ScheduleSearch();
    ScheduleSearch(const ScheduleSearch&) = delete;
    ScheduleSearch& operator=(const ScheduleSearch&) = delete;

    // Select (after "Clear old selections first?" when there are tags) or
    // Unselect every match under one progress window; a cancelled run keeps
    // what it did. Gives the number found; with none, "There are no
    // matching records!" has been shown.
    Task<std::uint32_t> markMatches(const SearchCriteria& criteria, SearchAction action);

    // Edit: the first match, or nothing after "There are no matching
    // records!".
    Task<std::optional<Record>> firstMatch(const SearchCriteria& criteria);
    // The match after the last one, or nothing after "There are no more
    // matching records!" (the run is over then).
    Task<std::optional<Record>> nextMatch();
    // Ends an edit run without looking further.
    void endRun();
    bool editing() const { return scan_ != nullptr; }

    // The scan of the current or last run, for what it read and found.
    const ScheduleScan* lastScan() const { return last_.get(); }

private:
    Task<bool> begin(const SearchCriteria& criteria, SearchAction action);
    Task<std::optional<Record>> seek(const char* noneText);
    Task<void> tell(const char* text);

    ScheduleSearchParts parts_;
    std::shared_ptr<ScheduleScan> scan_;  // the edit run under way
    std::shared_ptr<ScheduleScan> last_;
    bool tableInUse_ = false;
};

}  // namespace chronoly
