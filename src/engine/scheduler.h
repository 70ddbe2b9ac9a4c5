#pragma once
// The scheduler: one pass per timer event of the main frame. A pass
// performs the earliest due task (asking first where the task says so),
// moves it on to its next occurrence, records the occurrence as a history
// record, then gives the next due advance warning, purges old history once
// a day and lets the script queue take one step.
//
// A pass may wait for the user's answer; the frame starts the next pass
// only when this one has ended.

#include <string>

#include "engine/occurrence_claims.h"
#include "engine/scheduler_services.h"
#include "runtime/clock.h"
#include "runtime/prompter.h"
#include "runtime/task.h"
#include "store/records/record_store.h"

namespace chronoly {

class Scheduler {
public:
    struct Services {
        RecordStore& store;
        const Clock& clock;
        Prompter& prompter;
        SchedulerFrame& frame;
        SoundPlayer& sound;
        MessageWindows& messages;
        ProgramLauncher& launcher;
        ScriptQueueRunner* scripts = nullptr;  // none until a script engine is there
    };

    static constexpr int kMaxMessageWindows = 60;
    // How many due tasks other copies handle that a pass looks past.
    static constexpr int kMaxTasksPassedOver = 64;

    explicit Scheduler(Services services) : s_(services) {}

    SchedulerSettings settings;
    std::string title = "Chronoly";

    // One timer event. The tables History, Schedule (SCH1) and Scripting
    // are expected open.
    Task<void> timerEvent();

    Task<void> dueTaskCycle();
    // Keeps this copy's claim alive; the frame calls it on every tick, also
    // while a pass waits for the user.
    void keepClaimAlive() { claims_.beat(); }
    Task<void> advanceWarningCheck();
    Task<void> historyPurge();

    // The date of the last history purge (0 until the first).
    DayCount lastPurgeDate() const { return lastPurge_; }

private:
    Task<void> showMessage(const Record& task);
    bool claimDueTask(Record& task, const Moment& now);
    bool recordOccurrence(Record& task, const Record& before);
    bool writeHistory(const Record& before);
    std::string trimmedTitle() const;

    Services s_;
    OccurrenceClaims claims_;
    DayCount lastPurge_ = 0;
};

// The text of an advance warning for `task`, as the message box shows it.
std::string advanceWarningText(const Record& task);

}  // namespace chronoly
