/*
 * Runs schedule searches, each over one use of the Schedule table. begin opens the table, builds a
 * ScheduleScan and starts it, and endRun drops any edit run and releases the table. markMatches
 * drives a Select or Unselect scan to its end under the progress runner. firstMatch keeps an Edit
 * scan in scan_ and seek resumes it, with the table held between matches until the scan ends or
 * endRun is called. last_ keeps the latest scan for its counts after the run.
 */
#include "search/schedule_search.h"

namespace chronoly {

namespace {

constexpr const char* kCaption = "Search the Schedule";
constexpr const char* kNoMatches = "There are no matching records!";
constexpr const char* kNoMoreMatches = "There are no more matching records!";

}  // namespace

ProgressLook searchProgressLook() {
    return {"SEARCH$PROGRESSWINDOW", "Searching for Matching Records", true};
}

// Releases the table if an edit run was left open.
ScheduleSearch::~ScheduleSearch() { endRun(); }

Task<void> ScheduleSearch::tell(const char* text) {
    const Message message{kCaption, text, MessageIcon::Information, button::kOk, button::kOk};
    co_await parts_.store.prompter().ask(message);
}

Task<bool> ScheduleSearch::begin(const SearchCriteria& criteria, SearchAction action) {
    // Ends any earlier run, so its table use is released before the table is used again.
    endRun();
    const OpenOutcome outcome = co_await parts_.store.useTable(parts_.store.schedule());
    if (!outcome.opened) {
        // When the failed open comes with halt text, the store is asked to halt with it.
        if (outcome.haltText) parts_.store.requestHalt(*outcome.haltText);
        co_return false;
    }
    // Set before start, so that a failed start releases the table through endRun.
    tableInUse_ = true;
    last_ = std::make_shared<ScheduleScan>(parts_.store, parts_.tags, criteria, action);
    const bool started = co_await last_->start();
    if (!started) endRun();
    co_return started;
}

void ScheduleSearch::endRun() {
    // last_ is kept, so lastScan still answers after the run.
    scan_.reset();
    if (tableInUse_) parts_.store.releaseTable(parts_.store.schedule());
    tableInUse_ = false;
}

Task<std::uint32_t> ScheduleSearch::markMatches(const SearchCriteria& criteria,
                                                SearchAction action) {
    if (action == SearchAction::Select) {
        const std::uint32_t anyTag = co_await parts_.tags.firstTag(kScheduleTags);
        if (anyTag != 0) {
            // The default answer, No, keeps the old tags alongside the new ones.
            const Message question{kCaption, "Clear old selections first?",
                                   MessageIcon::Information, button::kYes | button::kNo,
                                   button::kNo};
            const int answer = co_await parts_.store.prompter().ask(question);
            if (answer == button::kYes) co_await parts_.tags.clearAllTags(kScheduleTags);
        }
    }
    const bool started = co_await begin(criteria, action);
    if (!started) co_return 0;
    // The local copy keeps the scan alive for the whole run, whatever happens to last_.
    const std::shared_ptr<ScheduleScan> scan = last_;
    const ProgressLook look = searchProgressLook();
    // The cancel result is ignored: a cancelled run keeps the tags it set or cleared and still
    // reports what it found.
    co_await parts_.progress.run(look, *scan);
    endRun();
    if (scan->found() == 0) co_await tell(kNoMatches);
    co_return scan->found();
}

Task<std::optional<Record>> ScheduleSearch::seek(const char* noneText) {
    const std::shared_ptr<ScheduleScan> scan = scan_;
    const ProgressLook look = searchProgressLook();
    const bool completed = co_await parts_.progress.run(look, *scan);
    // A match leaves the run open, with the table in use, for nextMatch.
    if (scan->match()) co_return scan->match();
    endRun();
    // A cancelled run ends without a message.
    if (completed) co_await tell(noneText);
    co_return std::nullopt;
}

Task<std::optional<Record>> ScheduleSearch::firstMatch(const SearchCriteria& criteria) {
    const bool started = co_await begin(criteria, SearchAction::Edit);
    if (!started) co_return std::nullopt;
    // Only edit runs are held in scan_, and editing() tests exactly this.
    scan_ = last_;
    auto found = co_await seek(kNoMatches);
    co_return found;
}

Task<std::optional<Record>> ScheduleSearch::nextMatch() {
    // Without an edit run under way, nothing is shown.
    if (!scan_) co_return std::nullopt;
    auto found = co_await seek(kNoMoreMatches);
    co_return found;
}

}  // namespace chronoly
