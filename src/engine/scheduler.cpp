/*
 * Runs the scheduler's timer pass in a fixed order: the earliest due task, the next due advance
 * warning, a once-a-day history purge, then one script step. A due task is read from SCH1 by
 * KeyDateEnabled and claimed through claims_ when the file is shared. It is asked about if its
 * flags say so, moved on by advanceSchedule, and committed together with a history copy in one
 * transaction; only after that commit are its message and program run. Advance warnings use the
 * same claims and a reread before the task is marked warned. lastPurge_ keeps the purge to once
 * per day.
 */
#include "engine/scheduler.h"

#include "engine/recurrence.h"
#include "engine/task_actions.h"
#include "engine/task_program.h"
#include "runtime/picture.h"
#include "runtime/text.h"
#include "store/file/key_encoding.h"
#include "store/layout/tables.h"
#include "store/records/ids.h"

namespace chronoly {

namespace {

std::string dateText(std::int64_t date) {
    return formatDate(*Picture::fromToken("@d3"), static_cast<DayCount>(date));
}

std::string timeText(std::int64_t time) {
    return formatTime(*Picture::fromToken("@t3"), static_cast<TimeValue>(time));
}

// Due only strictly after the stored moment: a task whose date and time equal the clock's is not
// due yet.
bool isDue(const Moment& now, std::int64_t date, std::int64_t time) {
    return now.date > date || (now.date == date && now.time > time);
}

// Takes the text first and the caption second, the reverse of Message's field order; the box
// offers Yes and No, with kNo in the last field.
Message question(std::string text, std::string caption) {
    return Message{std::move(caption), std::move(text), MessageIcon::Exclamation,
                   button::kYes | button::kNo, button::kNo};
}

}  // namespace

std::string Scheduler::trimmedTitle() const { return trimRight(title); }

Task<void> Scheduler::timerEvent() {
    // An inactive scheduler only shows its state in the caption; no task, warning, purge or script
    // step runs.
    if (!settings.active) {
        s_.frame.setCaption(trimmedTitle() + " (Inactive)");
        co_return;
    }
    co_await dueTaskCycle();
    co_await advanceWarningCheck();
    co_await historyPurge();
    if (s_.scripts && s_.scripts->hasSteps()) co_await s_.scripts->processOne();
}

Task<void> Scheduler::dueTaskCycle() {
    Table& sch1 = s_.store.schedule1();
    Record task = sch1.newRecord();
    // Only the first record in KeyDateEnabled order is looked at; if it is disabled, as history
    // records are written, nothing is due this pass.
    if (!sch1.positionByKey(sch::KeyDateEnabled) || !sch1.next(task) || task.flag(sch::Disabled)) {
        s_.frame.setCaption(trimmedTitle());
        co_return;
    }
    std::string caption = trimmedTitle();
    if (s_.frame.isMinimised()) {
        caption += " - " + task.text(sch::Description) + " " + dateText(task.number(sch::Date)) +
                   " " + timeText(task.number(sch::Time));
    }
    s_.frame.setCaption(caption);
    // The tray tip takes at most the first 64 characters of the caption.
    if (!settings.noTray) s_.frame.setTrayTip(caption.substr(0, 64));

    Moment now = s_.clock.now();
    if (!isDue(now, task.number(sch::Date), task.number(sch::Time))) co_return;
    // Claim passes are counted only when a task is due, and the claims' memory of other copies'
    // pulses ages by these passes.
    claims_.newPass();
    // On success `task` may be a later due task than the one first read, reread under its claim.
    if (!claimDueTask(task, now)) co_return;

    // The task as read under the claim, before any stamp or move; the history record is made from
    // this copy.
    const Record before = task;
    bool declined = false;
    // A skipped occurrence asks nothing, runs nothing and gets no last-run stamp, yet it is still
    // moved on and recorded.
    const bool skipped = task.flag(sch::SkipNextTime);
    if (!skipped) {
        if (s_.frame.isMinimised()) s_.frame.restoreFromTray();
        if (task.flag(sch::Alarm)) s_.sound.play(task.text(sch::AlarmFile));
        const std::string description = task.text(sch::Description);
        // Only a date from an earlier day counts as missed, and a Display Message task is never
        // asked about as missed; otherwise UserSkip asks for confirmation. Answering No still
        // moves and records the task, only without performing it.
        if (now.date > task.number(sch::Date) && task.flag(sch::Warn) &&
            task.text(sch::TaskType) != "Display Message") {
            const Message missed =
                question(description + " was not run.  Run it now?", "Missed Task");
            const int answer = co_await s_.prompter.ask(missed);
            declined = answer == button::kNo;
        } else if (task.flag(sch::UserSkip)) {
            const Message confirm =
                question(description + " is due to run.  Run it now?", "Confirm Task");
            const int answer = co_await s_.prompter.ask(confirm);
            declined = answer == button::kNo;
        }
        // The clock is read again because the question may have waited for the user.
        now = s_.clock.now();
        task.setNumber(sch::LastRunDate, now.date);
        task.setNumber(sch::LastRunTime, now.time);
    }

    // The advance warning travels with the task as a distance before it.
    bool rebased = false;
    if (task.number(sch::AdvanceWarnDate) != 0) {
        task.setNumber(sch::AdvanceWarnDate,
                       task.number(sch::AdvanceWarnDate) - task.number(sch::Date));
        rebased = true;
    }
    if (task.number(sch::AdvanceWarnTime) != 0) {
        task.setNumber(sch::AdvanceWarnTime,
                       task.number(sch::AdvanceWarnTime) - task.number(sch::Time));
        rebased = true;
    }
    Record performed = task;  // the task as its actions see it
    now = s_.clock.now();
    // The limit is the current moment, so every occurrence missed since the old date is passed
    // over in this one move.
    const bool invalidUnits = advanceSchedule(task, now.date, now.time).invalidUnits;
    // Only a Once task comes back Completed; recordOccurrence erases it, so its fields are left as
    // they are.
    if (!task.flag(sch::Completed)) {
        task.setFlag(sch::SkipNextTime, false);
        // Restores the distance against the new date: a warning two days before a task on day 100
        // is stored as -2, and after a move to day 107 it becomes 105.
        if (rebased) {
            task.setNumber(sch::AdvanceWarnDate,
                           task.number(sch::AdvanceWarnDate) + task.number(sch::Date));
            task.setNumber(sch::AdvanceWarnTime,
                           task.number(sch::AdvanceWarnTime) + task.number(sch::Time));
        }
        // Cleared so the new occurrence can be warned about again.
        task.setFlag(sch::AdvanceWarned, false);
    }

    // The occurrence is recorded before it is performed: the move and the
    // history record commit together, and only the copy whose commit
    // succeeds performs. A crash after the commit leaves the occurrence
    // recorded but not performed, never performed twice.
    const bool recorded = recordOccurrence(task, before);
    // Let go right after the commit and before any action, so a copy taking the claim next rereads
    // the moved task and finds it not due.
    claims_.release();
    if (!recorded) {
        // Another copy (or a form) changed the task first: it is theirs.
        // Anything else is a failure of the file, which the user hears of.
        const int code = s_.store.error().code;
        if (code != err::kRecordChanged && code != err::kRecordNotFound) {
            co_await s_.store.showWarning(15, sch1.name());
        }
        // The error saved by the rollback is cleared whether or not it was reported.
        s_.store.savedError().clear();
        co_return;
    }
    if (!skipped && !declined) {
        // Actions use `performed`, the task before its move, so a message or program sees the
        // occurrence that came due; Both shows the message first, then starts the program.
        const std::string type = performed.text(sch::TaskType);
        if (type == "Display Message" || type == "Both") co_await showMessage(performed);
        if (type == "Run Program" || type == "Both")
            co_await startTaskProgram(s_.launcher, s_.prompter, performed);
    }
    // Shown last, after any actions, because the task has already been moved past the limit.
    if (invalidUnits) {
        const Message invalidUnitsMessage = plainMessage(kInvalidUnitsText, kInvalidUnitsCaption);
        co_await s_.prompter.ask(invalidUnitsMessage);
    }
}

// Returns true with `task` ready to perform, or false when no due task could be taken; in that
// case no claim is left held.
bool Scheduler::claimDueTask(Record& task, const Moment& now) {
    Table& sch1 = s_.store.schedule1();
    const std::shared_ptr<RecordFile>& file = sch1.driver().sharedFile();
    // Without a shared record file no other copy can reach the task, so no claim or reread is
    // made.
    if (!file) return true;
    for (int looked = 0; looked < kMaxTasksPassedOver; ++looked) {
        const auto claim = claims_.claim(file, static_cast<std::int32_t>(task.number(sch::Id)));
        // TakenOver goes ahead as Ours does; in both cases the task is reread before it is used.
        if (claim != OccurrenceClaims::Claim::OtherCopy) {
            // Read afresh under the claim: the copy that held it before
            // committed before letting it go.
            Record fresh = sch1.newRecord();
            // A failed reread, or a task now disabled or no longer due, means someone else changed
            // it, so the claim is dropped and the scan moves on.
            if (sch1.reget(TableHandle::positionOf(task), fresh) && !fresh.flag(sch::Disabled) &&
                isDue(now, fresh.number(sch::Date), fresh.number(sch::Time))) {
                task = std::move(fresh);
                return true;
            }
            claims_.release();
        }
        // Handled elsewhere: the next due task may still be free.
        if (!sch1.next(task) || task.flag(sch::Disabled) ||
            !isDue(now, task.number(sch::Date), task.number(sch::Time))) {
            return false;
        }
    }
    // After kMaxTasksPassedOver tasks the pass gives up; the next timer pass starts again from the
    // first due task.
    return false;
}

bool Scheduler::recordOccurrence(Record& task, const Record& before) {
    Table& sch1 = s_.store.schedule1();
    // The put, the erase of a completed task and the history add succeed or fail together.
    if (!s_.store.beginTransaction({&sch1})) return false;
    // The put compares the stored task with the one read under the claim.
    bool ok = sch1.put(task);
    // erase removes the record just put, which ends a Once task in the same transaction that
    // writes its history.
    if (ok && task.flag(sch::Completed)) ok = sch1.erase();
    if (ok) ok = writeHistory(before);
    if (!ok) {
        // Rolls back the whole transaction; dueTaskCycle then reads the store's error code to
        // decide whether to warn.
        s_.store.saveErrorAndRollBack();
        return false;
    }
    // A failed commit also returns false.
    return s_.store.commit();
}

Task<void> Scheduler::showMessage(const Record& task) {
    co_await showTaskMessage(task, s_.messages, s_.prompter, kMaxMessageWindows);
}

bool Scheduler::writeHistory(const Record& before) {
    Table& sch1 = s_.store.schedule1();
    // The history record takes a fresh id and keeps every other field of the task as it was read,
    // including its old date and time.
    const std::int32_t id = nextScheduleHistoryId(sch1);
    Record history = before;
    // Completed lets the purge remove it without removeUncompleted, and Disabled keeps the
    // due-task scan from performing it.
    history.setFlag(sch::Completed, true);
    history.setFlag(sch::Disabled, true);
    history.setNumber(sch::Id, id);
    return sch1.add(history);
}

// Builds the date and time, a carriage return, then a body chosen by task type.
std::string advanceWarningText(const Record& task) {
    std::string text =
        dateText(task.number(sch::Date)) + " " + timeText(task.number(sch::Time)) + "\r";
    const std::string type = task.text(sch::TaskType);
    std::string memo = task.memo();
    // The memo is padded with blanks to 1000 characters; Display Message shows it padded, while
    // the other cases trim it.
    memo.resize(1000, ' ');
    const std::string both =
        trimLeft(trimRight(memo) + "\r" + "Command: " + task.rawText(sch::Command));
    if (type == "Display Message") return text + memo;
    // Run Program shows only the command, with two spaces after the colon, where the Both layout
    // has one.
    if (type == "Run Program") return text + "Command:  " + task.rawText(sch::Command);
    // Any other type with a command text gets the Both layout; without one, only the trimmed memo
    // is shown.
    if (type == "Both" || !task.text(sch::Command).empty()) return text + both;
    return text + trimLeft(trimRight(memo));
}

Task<void> Scheduler::advanceWarningCheck() {
    Table& sch1 = s_.store.schedule1();
    Record task = sch1.newRecord();
    if (!sch1.positionByKey(sch::KeyAdvanced) || !sch1.next(task)) co_return;
    // Only the first record in KeyAdvanced order is checked; if it is already warned or has no
    // schedule type, the check ends.
    if (task.flag(sch::AdvanceWarned) || task.text(sch::ScheduleType).empty()) co_return;
    if (!isDue(s_.clock.now(), task.number(sch::AdvanceWarnDate),
               task.number(sch::AdvanceWarnTime))) {
        co_return;
    }
    // As with occurrences, the copy whose write marks the task warned is
    // the one that warns, so other copies never warn a second time.
    if (const std::shared_ptr<RecordFile>& file = sch1.driver().sharedFile()) {
        const auto claim = claims_.claim(file, static_cast<std::int32_t>(task.number(sch::Id)));
        Record fresh = sch1.newRecord();
        // The warning is this copy's only if no live copy holds the claim and the reread task is
        // still unwarned.
        const bool ours = claim != OccurrenceClaims::Claim::OtherCopy &&
                          sch1.reget(TableHandle::positionOf(task), fresh) &&
                          !fresh.flag(sch::AdvanceWarned);
        if (!ours) {
            claims_.release();
            co_return;
        }
        task = std::move(fresh);
    }
    task.setFlag(sch::AdvanceWarned, true);
    // The warned mark is written before the message, so a copy that takes the claim afterwards
    // finds it set.
    const bool marked = sch1.put(task);
    claims_.release();
    if (!marked) co_return;  // a failure is not reported: the next pass reads afresh
    // A task whose next occurrence is to be skipped is still marked warned, but nothing is shown.
    if (!task.flag(sch::SkipNextTime)) {
        const Message warning = plainMessage(advanceWarningText(task), "Advanced Warning");
        co_await s_.prompter.ask(warning);
    }
}

Task<void> Scheduler::historyPurge() {
    // A historyExpires of 0 turns purging off.
    if (settings.historyExpires == 0) co_return;
    const DayCount today = s_.clock.today();
    if (lastPurge_ == today) co_return;
    // Set before the scan, so a purge that fails is not tried again the same day.
    lastPurge_ = today;

    Table& sch1 = s_.store.schedule1();
    Message failure{"Cannot Remove History", "", MessageIcon::Information, button::kOk,
                    button::kOk};
    // One message is reused; its text is taken from the store's error at the moment each failure
    // is reported.
    auto describeFailure = [this, &failure]() -> const Message& {
        failure.text = s_.store.error().message() + " error while removing history";
        return failure;
    };
    Record probe = sch1.newRecord();
    // The probe has Disabled set and extreme values in key components 1 and 2, so positioning
    // lands among the disabled records, history included, and next() reads on from there.
    probe.setFlag(sch::Disabled, true);
    const KeyLayout& key = schedule1Table().keys[sch::KeyDateEnabled];
    setKeyComponentExtreme(key, 1, false, probe);
    setKeyComponentExtreme(key, 2, false, probe);
    if (!sch1.positionAtKeyValue(sch::KeyDateEnabled, probe)) {
        co_await s_.prompter.ask(describeFailure());
        co_return;
    }
    Record task = sch1.newRecord();
    for (;;) {
        if (!sch1.next(task)) {
            // kRecordNotAvailable marks the end of the records; any other error is reported and
            // ends the purge.
            if (s_.store.error().code != err::kRecordNotAvailable) {
                co_await s_.prompter.ask(describeFailure());
            }
            co_return;
        }
        const bool expired =
            task.number(sch::Date) + static_cast<std::int64_t>(settings.historyExpires) < today;
        // Records without Completed are removed only when removeUncompleted is set; a failed
        // removal is reported and the scan goes on.
        if (expired && (task.flag(sch::Completed) || settings.removeUncompleted)) {
            // Another copy purging the same day may have removed it first.
            const bool removed = sch1.erase() || s_.store.error().code == err::kRecordNotFound;
            if (!removed) co_await s_.prompter.ask(describeFailure());
        }
    }
}

}  // namespace chronoly
