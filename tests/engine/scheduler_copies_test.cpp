// Two copies of the scheduler on one record file, each with a registry of
// its own as a process has: a copy waiting for the user keeps its task to
// itself while the other goes on with the next one, a stuck copy's task is
// taken over, and a pass whose write fails tells the user and performs
// nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/scheduler.h"
#include "fake_services.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

const DayCount kToday = dayCountOf(2026, 12, 12);

// Keeps the answer back until the test gives it; messages without a
// question are answered at once unless it holds everything.
class HeldPrompter final : public Prompter {
public:
    void show(const Message& message, std::function<void(int)> answered) override {
        shown.push_back(message);
        if (message.buttons == button::kOk && !holdEverything) {
            answered(button::kOk);
        } else {
            pending = std::move(answered);
        }
    }
    void answer(int button) { std::exchange(pending, nullptr)(button); }
    std::vector<Message> shown;
    std::function<void(int)> pending;
    bool holdEverything = false;
};

struct Copy {
    Copy(FileSystem& fs, const Clock& clock) : registry(fs), scheduler(services(clock)) {
        for (Table* t : {&store.history(), &store.schedule1(), &store.scripting()}) {
            EXPECT_TRUE(runToCompletion(store.useTable(*t))->opened);
        }
    }
    Scheduler::Services services(const Clock& clock) {
        return {store, clock, prompter, frame, sound, messages, launcher, nullptr};
    }
    // Starts a pass; true when it ended without waiting for the user.
    // A pass left waiting ends later, when this function is long gone: its
    // flag lives as long as the pass needs it.
    bool pass() {
        auto ended = std::make_shared<bool>(false);
        startDetached(scheduler.timerEvent(), [ended] { *ended = true; });
        return *ended;
    }

    RecordFileRegistry registry;
    HeldPrompter prompter;
    RecordStore store{prompter, registry};
    EventLog log;
    FakeFrame frame{log};
    FakeSound sound{log};
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    Scheduler scheduler;
};

class SchedulerCopiesTest : public testing::Test {
protected:
    void add(int id, bool askFirst) {
        Record r(schedule1Table());
        r.setNumber(sch::Id, id);
        r.setText(sch::TaskType, "Run Program");
        r.setText(sch::Description, "Task " + std::to_string(id));
        r.setText(sch::ScheduleType, "Once");
        r.setNumber(sch::Date, kToday);
        r.setNumber(sch::Time, timeValueOf(11, 0, 0, 0));
        r.setText(sch::Command, "backup.sh");
        r.setFlag(sch::UserSkip, askFirst);
        ASSERT_TRUE(a.store.schedule1().add(r));
    }
    int historyRecords() {
        Table& sch1 = a.store.schedule1();
        Record r = sch1.newRecord();
        int count = 0;
        sch1.positionByKey(sch::KeyId);
        while (sch1.next(r)) count += r.flag(sch::Completed) && r.flag(sch::Disabled);
        return count;
    }

    MemoryFileSystem fs;
    SettableClock clock{Moment{kToday, timeValueOf(12, 0, 0, 0)}};
    Copy a{fs, clock};
    Copy b{fs, clock};
};

TEST_F(SchedulerCopiesTest, WhileOneCopyAsksTheOtherLeavesThatTaskAndPerformsTheNext) {
    add(1, true);
    add(2, false);
    ASSERT_FALSE(a.pass());
    ASSERT_EQ(a.prompter.shown.size(), 1u);
    EXPECT_EQ(a.prompter.shown[0].caption, "Confirm Task");
    // However long the user takes, the other copy never asks too.
    for (int i = 0; i < 3 * OccurrenceClaims::kStoppedAfter; ++i) {
        a.scheduler.keepClaimAlive();
        ASSERT_TRUE(b.pass());
    }
    EXPECT_TRUE(b.prompter.shown.empty());
    EXPECT_EQ(b.log.events, (std::vector<std::string>{"run 2 backup.sh in []"}));
    a.prompter.answer(button::kYes);
    EXPECT_EQ(a.log.events, (std::vector<std::string>{"run 1 backup.sh in []"}));
    EXPECT_EQ(historyRecords(), 2);
}

TEST_F(SchedulerCopiesTest, AStuckCopysTaskIsTakenOverAndItsLateYesPerformsNothing) {
    add(1, true);
    ASSERT_FALSE(a.pass());
    // The asking copy's pulse stands still: after a few passes the other
    // copy takes the task over.
    for (int i = 0; i < OccurrenceClaims::kStoppedAfter; ++i) {
        ASSERT_TRUE(b.pass());
        EXPECT_TRUE(b.prompter.shown.empty()) << "pass " << i;
    }
    ASSERT_FALSE(b.pass());
    ASSERT_EQ(b.prompter.shown.size(), 1u);
    b.prompter.answer(button::kYes);
    EXPECT_EQ(b.log.events, (std::vector<std::string>{"run 1 backup.sh in []"}));
    // The stuck copy wakes up to its answer; the task has moved on.
    a.prompter.answer(button::kYes);
    EXPECT_TRUE(a.log.events.empty());
    EXPECT_EQ(a.prompter.shown.size(), 1u) << "losing the race is no error";
    EXPECT_EQ(historyRecords(), 1);
}

TEST_F(SchedulerCopiesTest, AnAdvanceWarningComesFromOneCopyOnly) {
    Record r(schedule1Table());
    r.setNumber(sch::Id, 1);
    r.setText(sch::TaskType, "Display Message");
    r.setText(sch::ScheduleType, "Once");
    r.setNumber(sch::Date, kToday + 1);
    r.setNumber(sch::Time, timeValueOf(11, 0, 0, 0));
    r.setNumber(sch::AdvanceWarnDate, kToday);
    r.setNumber(sch::AdvanceWarnTime, timeValueOf(11, 0, 0, 0));
    ASSERT_TRUE(a.store.schedule1().add(r));
    // While the user reads the warning in one copy, the other stays quiet.
    a.prompter.holdEverything = true;
    ASSERT_FALSE(a.pass());
    ASSERT_EQ(a.prompter.shown.size(), 1u);
    EXPECT_EQ(a.prompter.shown[0].caption, "Advanced Warning");
    ASSERT_TRUE(b.pass());
    EXPECT_TRUE(b.prompter.shown.empty());
    a.prompter.answer(button::kOk);
    ASSERT_TRUE(b.pass());
    EXPECT_TRUE(b.prompter.shown.empty());
}

TEST_F(SchedulerCopiesTest, AWriteThatFailsIsReportedAndTheTaskStaysDue) {
    add(1, false);
    fs.failFrom(fs.mutatingOperations());
    ASSERT_TRUE(a.pass());
    ASSERT_EQ(a.prompter.shown.size(), 1u);
    EXPECT_EQ(a.prompter.shown[0].caption, "Update Operation Error");
    EXPECT_NE(a.prompter.shown[0].text.find("Probable Cause: SM\\!Schedule."), std::string::npos)
        << a.prompter.shown[0].text;
    EXPECT_TRUE(a.log.events.empty()) << "not performed";
    fs.clearFailure();
    ASSERT_TRUE(a.pass());
    EXPECT_EQ(a.log.events, (std::vector<std::string>{"run 1 backup.sh in []"}));
    EXPECT_EQ(historyRecords(), 1);
}

}  // namespace
}  // namespace chronoly
