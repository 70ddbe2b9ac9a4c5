#include "engine/scheduler.h"

#include "engine/recurrence.h"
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

bool isDue(const Moment& now, std::int64_t date, std::int64_t time) {
    return now.date > date || (now.date == date && now.time > time);
}

Message question(std::string text, std::string caption) {
    return Message{std::move(caption), std::move(text), MessageIcon::Exclamation,
                   button::kYes | button::kNo, button::kNo};
}

}  // namespace

std::string Scheduler::trimmedTitle() const { return trimRight(title); }

Task<void> Scheduler::timerEvent() {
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
    if (!settings.noTray) s_.frame.setTrayTip(caption.substr(0, 64));

    const Record before = task;
    bool declined = false;
    Moment now = s_.clock.now();
    if (!isDue(now, task.number(sch::Date), task.number(sch::Time))) co_return;

    if (!task.flag(sch::SkipNextTime)) {
        if (s_.frame.isMinimised()) s_.frame.restoreFromTray();
        if (task.flag(sch::Alarm)) s_.sound.play(task.text(sch::AlarmFile));
        const std::string type = task.text(sch::TaskType);
        const std::string description = task.text(sch::Description);
        if (now.date > task.number(sch::Date) && task.flag(sch::Warn) &&
            type != "Display Message") {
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
        now = s_.clock.now();
        task.setNumber(sch::LastRunDate, now.date);
        task.setNumber(sch::LastRunTime, now.time);
        if (!declined && (type == "Display Message" || type == "Both")) co_await showMessage(task);
        if (!declined && (type == "Run Program" || type == "Both"))
            co_await startTaskProgram(s_.launcher, s_.prompter, task);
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

    now = s_.clock.now();
    if (advanceSchedule(task, now.date, now.time).invalidUnits) {
        const Message invalidUnits = plainMessage(kInvalidUnitsText, kInvalidUnitsCaption);
        co_await s_.prompter.ask(invalidUnits);
    }

    if (task.flag(sch::Completed)) {
        Record stored = sch1.newRecord();
        if (sch1.reget(TableHandle::positionOf(task), stored)) sch1.erase();
    } else {
        task.setFlag(sch::SkipNextTime, false);
        if (rebased) {
            task.setNumber(sch::AdvanceWarnDate,
                           task.number(sch::AdvanceWarnDate) + task.number(sch::Date));
            task.setNumber(sch::AdvanceWarnTime,
                           task.number(sch::AdvanceWarnTime) + task.number(sch::Time));
        }
        task.setFlag(sch::AdvanceWarned, false);
        sch1.put(task);  // a failure is not reported: the next pass reads afresh
    }
    writeHistory(before);
}

Task<void> Scheduler::showMessage(const Record& task) {
    std::string text = task.memo();
    if (s_.messages.openCount() < kMaxMessageWindows) {
        text.resize(1024, ' ');
        s_.messages.open(text);
        co_return;
    }
    const Message box = plainMessage(trimRight(text));
    co_await s_.prompter.ask(box);
}

void Scheduler::writeHistory(const Record& before) {
    Table& sch1 = s_.store.schedule1();
    const std::int32_t id = nextScheduleHistoryId(sch1);
    Record history = before;
    history.setFlag(sch::Completed, true);
    history.setFlag(sch::Disabled, true);
    history.setNumber(sch::Id, id);
    sch1.add(history);  // a failure is not reported
}

std::string advanceWarningText(const Record& task) {
    std::string text =
        dateText(task.number(sch::Date)) + " " + timeText(task.number(sch::Time)) + "\r";
    const std::string type = task.text(sch::TaskType);
    std::string memo = task.memo();
    memo.resize(1000, ' ');
    const std::string both =
        trimLeft(trimRight(memo) + "\r" + "Command: " + task.rawText(sch::Command));
    if (type == "Display Message") return text + memo;
    if (type == "Run Program") return text + "Command:  " + task.rawText(sch::Command);
    if (type == "Both" || !task.text(sch::Command).empty()) return text + both;
    return text + trimLeft(trimRight(memo));
}

Task<void> Scheduler::advanceWarningCheck() {
    Table& sch1 = s_.store.schedule1();
    Record task = sch1.newRecord();
    if (!sch1.positionByKey(sch::KeyAdvanced) || !sch1.next(task)) co_return;
    if (task.flag(sch::AdvanceWarned) || task.text(sch::ScheduleType).empty()) co_return;
    if (!isDue(s_.clock.now(), task.number(sch::AdvanceWarnDate),
               task.number(sch::AdvanceWarnTime))) {
        co_return;
    }
    if (!task.flag(sch::SkipNextTime)) {
        const Message warning = plainMessage(advanceWarningText(task), "Advanced Warning");
        co_await s_.prompter.ask(warning);
    }
    task.setFlag(sch::AdvanceWarned, true);
    sch1.put(task);  // a failure is not reported
}

Task<void> Scheduler::historyPurge() {
    if (settings.historyExpires == 0) co_return;
    const DayCount today = s_.clock.today();
    if (lastPurge_ == today) co_return;
    lastPurge_ = today;

    Table& sch1 = s_.store.schedule1();
    Message failure{"Cannot Remove History", "", MessageIcon::Information, button::kOk,
                    button::kOk};
    auto describeFailure = [this, &failure]() -> const Message& {
        failure.text = s_.store.error().message() + " error while removing history";
        return failure;
    };
    Record probe = sch1.newRecord();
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
            if (s_.store.error().code != err::kRecordNotAvailable) {
                co_await s_.prompter.ask(describeFailure());
            }
            co_return;
        }
        const bool expired =
            task.number(sch::Date) + static_cast<std::int64_t>(settings.historyExpires) < today;
        if (expired && (task.flag(sch::Completed) || settings.removeUncompleted)) {
            if (!sch1.erase()) co_await s_.prompter.ask(describeFailure());
        }
    }
}

}  // namespace chronoly
