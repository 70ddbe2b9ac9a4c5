/*
 * Reads the schedule for one search run a tick at a time and acts on each matching task. The
 * constructor picks the scan plan. start must run before the first step, because it counts the
 * records and positions the table. Each step then reads through readNext, which follows the
 * schedule's tags for a tag walk and otherwise walks the table in key or physical order through
 * readInOrder. Between ticks only lastPosition_ or lastTag_ carries the place, and resync_ makes a
 * tick's first read reposition from it.
 */
#include "search/schedule_scan.h"

#include <algorithm>
#include <cstdio>

#include "store/file/table_handle.h"
#include "store/layout/tables.h"

namespace chronoly {

// plan_ is declared after criteria_, so chooseScan reads the moved-in member rather than the
// emptied parameter.
ScheduleScan::ScheduleScan(RecordStore& store, TagService& tags, SearchCriteria criteria,
                           SearchAction action)
    : store_(store),
      tags_(tags),
      criteria_(std::move(criteria)),
      action_(action),
      plan_(chooseScan(criteria_, action)) {}

Task<bool> ScheduleScan::start() {
    Table& schedule = store_.schedule();
    if (plan_.order == ScanPlan::Order::TagWalk) {
        // A tag walk needs no positioning, since its first read asks for the first tag; its total
        // is the number of tags rather than the table's record count.
        total_ = co_await tags_.countTags(kScheduleTags);
        co_return true;
    }
    total_ = schedule.recordCount();
    bool positioned = false;
    if (plan_.order == ScanPlan::Order::Physical) {
        positioned = schedule.positionByKey(-1);
    } else if (plan_.start && !plan_.blankPrelude) {
        positioned = schedule.positionAtKeyValue(plan_.key, *plan_.start);
    } else {
        // Also taken with a blank prelude: the prelude reads from the key's beginning and moves to
        // start only once it is over.
        positioned = schedule.positionByKey(plan_.key);
    }
    inPrelude_ = plan_.blankPrelude;
    if (!positioned) {
        end();
        co_await store_.showWarning(35, store_.schedule().name());
    }
    co_return positioned;
}

namespace {

bool isBlankLed(const Record& task) {
    const std::string description = task.rawText(sch::Description);
    // The unsigned cast makes bytes above 127 count as not blank. An empty description is never
    // blank-led.
    return !description.empty() && static_cast<unsigned char>(description.front()) <= ' ';
}

}  // namespace

bool ScheduleScan::readInOrder(Record& task) {
    Table& schedule = store_.schedule();
    const int key = plan_.order == ScanPlan::Order::Physical ? -1 : plan_.key;
    // Set by step when an earlier tick left a position. If the table cannot be reset there, or
    // that record cannot be read again, the read fails.
    if (resync_) {
        resync_ = false;
        // Reading the last record again puts the scan just after it.
        Record last = schedule.newRecord();
        if (!schedule.reset(key, lastPosition_) || !schedule.next(last)) return false;
    }
    if (inPrelude_) {
        if (schedule.next(task) && isBlankLed(task)) {
            lastPosition_ = TableHandle::positionOf(task);
            return true;
        }
        // Running off the key's end (record not available) only ends the prelude; any other error
        // fails the read.
        if (store_.error().code != 0 && store_.error().code != err::kRecordNotAvailable) {
            return false;
        }
        // The record just read, the first not led by a blank, is not returned: the scan
        // repositions at start and reads the key range proper from there.
        inPrelude_ = false;
        lastPosition_.clear();
        if (!schedule.positionAtKeyValue(key, *plan_.start)) return false;
    }
    if (!schedule.next(task)) return false;
    lastPosition_ = TableHandle::positionOf(task);
    return true;
}

Task<bool> ScheduleScan::readTagged(Record& task) {
    for (;;) {
        // Awaited apart: GCC 12 miscompiles a co_await inside a conditional
        // expression.
        const std::uint32_t previous = lastTag_;
        std::uint32_t tag = 0;
        if (previous == 0) {
            tag = co_await tags_.firstTag(kScheduleTags);
        } else {
            tag = co_await tags_.nextTag(kScheduleTags, previous);
        }
        // Stored before the reget, so a tag whose task is gone is passed over on the next turn,
        // and in later ticks as well.
        lastTag_ = tag;
        if (lastTag_ == 0) co_return false;
        if (store_.schedule().reget(TableHandle::positionOf(lastTag_), task)) co_return true;
        // The tag of a task deleted meanwhile: nothing to compare.
        ++read_;
    }
}

Task<bool> ScheduleScan::readNext(Record& task) {
    if (plan_.order == ScanPlan::Order::TagWalk) {
        const bool got = co_await readTagged(task);
        co_return got;
    }
    const bool got = readInOrder(task);
    // Running out of records gives record not available and ends quietly; any other failure is
    // reported.
    if (!got && store_.error().code != err::kRecordNotAvailable) {
        co_await store_.showWarning(35, store_.schedule().name());
    }
    co_return got;
}

Task<bool> ScheduleScan::act(const Record& task) {
    // A record without an origin is tagged under number 0.
    const auto number = task.origin() ? task.origin()->recordNumber : 0u;
    switch (action_) {
        case SearchAction::Select: {
            const std::string id = std::to_string(task.number(sch::Id));
            const bool done = co_await tags_.setTag(kScheduleTags, number, id);
            co_return done;
        }
        case SearchAction::Unselect: {
            const bool done = co_await tags_.clearTag(kScheduleTags, number);
            co_return done;
        }
        case SearchAction::Edit:
            // Holding the match makes step return false, which pauses the run without marking it
            // finished.
            match_ = task;
            co_return true;
    }
    // Reached only for an action value outside the three enumerators.
    co_return false;
}

Task<bool> ScheduleScan::step() {
    // A paused match lasts only until the next step.
    match_.reset();
    if (finished_) co_return false;
    // The tag walk never sets lastPosition_, so it resumes from lastTag_ instead.
    resync_ = !lastPosition_.empty();
    for (int i = 0; i < kRecordsPerTick; ++i) {
        Record task = store_.schedule().newRecord();
        const bool got = co_await readNext(task);
        if (!got) {
            end();
            co_return false;
        }
        ++read_;
        // Prelude records lie before start and have no stop field, so they skip this test.
        // Otherwise the first record whose stop field fails ends the run, as the plan sets out.
        if (plan_.stop && !inPrelude_ && !fieldMatches(*plan_.stop, task, criteria_.values)) {
            end();
            co_return false;
        }
        // taskMatches tests the stop field again along with every other criterion.
        if (!taskMatches(criteria_, task)) continue;
        ++found_;
        const bool acted = co_await act(task);
        if (!acted) {  // the tag service has told the user why
            end();
            co_return false;
        }
        // Edit: this reports done to the runner, which then returns with the match. finished_
        // stays false, so the next step goes on after it.
        if (match_) co_return false;
    }
    co_return true;
}

std::string ScheduleScan::percentText() const {
    const std::uint64_t share =
        total_ == 0 ? 100 : std::min<std::uint64_t>(100, std::uint64_t{read_} * 100 / total_);
    char text[24];
    std::snprintf(text, sizeof text, "%3u%% Completed", static_cast<unsigned>(share));
    return text;
}

std::string ScheduleScan::countText() const { return std::to_string(found_) + " Found"; }

}  // namespace chronoly
