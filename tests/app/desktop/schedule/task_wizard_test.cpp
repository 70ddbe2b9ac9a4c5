/*
 * Drives the task wizards through the shared window fixture: the Add wizards for a task, a message
 * and a program, and the special-event wizard that schedules a one-off copy of a stored task. The
 * checks cover the page order for each task type and which of Back, Next and Finish are shown and
 * default on each page. They also cover the record and "General" category that a finished wizard
 * leaves, the placement each wizard keeps in its own ini section, what a special event copies and
 * marks on its source, and its run beside a Scheduler.
 */
#include "app/desktop/schedule/task_wizard.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "app/desktop/schedule/task_window_test_support.h"
#include "engine/fake_services.h"
#include "engine/scheduler.h"

namespace chronoly {
namespace {

using namespace testing_support;

class TaskWizardTest : public TaskWindowTest {
protected:
    void openAdd(WizardKind kind, const char* name) {
        begin([this, kind] { return runAddWizard(nullptr, parts(), kind); }, name);
    }
    // The source is captured by value, so the wizard gets the record as it was when the test
    // passed it in.
    void openSpecial(Record source) {
        begin(
            [this, source] {
                return runSpecialEventWizard(nullptr, parts(), FormRequest::Insert, source);
            },
            "specialEventWizard");
    }
    // Null when no window was found or the window is not a TaskWizard.
    TaskWizard* wizard() { return qobject_cast<TaskWizard*>(window); }
    QTabWidget* sheet() { return find<QTabWidget>("wizardPages"); }
    QString tab() { return sheet()->tabText(sheet()->currentIndex()); }
    // Expects the current page to hold a label named "heading".
    QString heading() { return sheet()->currentWidget()->findChild<QLabel*>("heading")->text(); }
    // The page numbers "&Next ->" visits to the end, then "<- &Back" to the start.
    std::vector<int> walk() {
        // Records the starting page first. Each press settles before its page is read, and because
        // the walk ends back on the starting page, the next case can change its choice there.
        std::vector<int> pages{wizard()->page()};
        while (shown("nextButton")) {
            press("nextButton");
            pages.push_back(wizard()->page());
        }
        while (shown("backButton")) {
            press("backButton");
            pages.push_back(wizard()->page());
        }
        return pages;
    }
    // Defaulted equality compares all five fields, so one EXPECT_EQ checks a whole row of button
    // states.
    struct Buttons {
        bool back, next, finish, nextDefault, finishDefault;
        friend bool operator==(const Buttons&, const Buttons&) = default;
    };
    Buttons buttons() {
        return {shown("backButton"), shown("nextButton"), shown("finishButton"),
                find<QPushButton>("nextButton")->isDefault(),
                find<QPushButton>("finishButton")->isDefault()};
    }
};

TEST_F(TaskWizardTest, TheGenericWizardWalksThePagesOfItsType) {
    struct Case {
        const char* choice;
        std::vector<int> pages;
    };
    // Type 1 leaves out page 3, type 0 leaves out page 4, and type 2 (the starting "Both") visits
    // every page. Each route reaches page 6 and comes back the same way.
    const Case cases[] = {
        {"taskType1", {1, 2, 4, 5, 6, 5, 4, 2, 1}},
        {"taskType0", {1, 2, 3, 5, 6, 5, 3, 2, 1}},
        {"taskType2", {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}},
    };
    openAdd(WizardKind::Task, "addTaskWizard");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Add Task Wizard");
    // The Add wizards open non-modal; the special-event wizard below opens window-modal.
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    EXPECT_TRUE(checked("taskType2")) << "starts at Both";
    // Going back to page 1 and choosing another type changes the way on.
    for (const Case& c : cases) {
        // Made on page 1, where the previous walk ended.
        choose(c.choice);
        EXPECT_EQ(walk(), c.pages) << c.choice;
    }
    press("cancelButton");
    EXPECT_TRUE(ended);
    // Cancel ends the run without writing any task.
    EXPECT_TRUE(stored().empty());
}

TEST_F(TaskWizardTest, BackShowsFromPageTwoAndFinishTakesOverOnTheLast) {
    openAdd(WizardKind::Message, "addMessageWizard");
    ASSERT_NE(window, nullptr);
    // Only the last page hides Next and makes Finish the default button.
    const Buttons first{false, true, false, true, false};
    const Buttons middle{true, true, false, true, false};
    const Buttons last{true, false, true, false, true};
    const std::tuple<const char*, const char*, Buttons> steps[] = {
        {"&Message", "Message to display...", first},
        {"&When", "When to display it...", middle},
        {"&Advanced", "The fancy stuff...", last},
    };
    for (const auto& [caption, title, expected] : steps) {
        EXPECT_EQ(tab(), caption);
        EXPECT_EQ(heading(), title);
        EXPECT_EQ(buttons(), expected) << caption;
        // Next is pressed only while it is shown, so the loop stays on the last page.
        if (shown("nextButton")) press("nextButton");
    }
    // Going back from the last page brings back the middle layout, with Next again the default.
    press("backButton");
    EXPECT_EQ(buttons(), middle);
    const std::pair<const char*, const char*> texts[] = {
        {"backButton", "<- &Back"},
        {"nextButton", "&Next ->"},
        {"finishButton", "&Finish"},
        {"cancelButton", "Cancel"},
    };
    for (const auto& [name, text] : texts) {
        EXPECT_EQ(find<QPushButton>(name)->text(), text);
    }
    // The special-event wizard gives this same box a different caption.
    EXPECT_EQ(find<QAbstractButton>("skipNextTime")->text(), "&Skip First Time");
    EXPECT_EQ(find("advanceWarningDate")->statusTip(),
              "Leave blank for no warning that this task will occur.");
}

TEST_F(TaskWizardTest, ANewTaskGoesIntoGeneralWhichIsAddedWhenMissing) {
    openAdd(WizardKind::Program, "addProgramWizard");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Add Program Wizard");
    // The categories table is empty after SetUp, so "General" is there only because opening the
    // wizard added it.
    EXPECT_EQ(categories(), std::vector<std::string>{"General"});
    typeInto("command", "backup.sh");
    press("nextButton");
    press("nextButton");
    EXPECT_EQ(tab(), "&Category");
    EXPECT_EQ(find<QComboBox>("category")->currentText(), "General");
    typeInto("description", "Back up");
    press("nextButton");
    // Two Next presses lead to the &Category tab and one more to the last page, where Finish ends
    // the run.
    press("finishButton");
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Completed);
    // The first task saved into an empty schedule gets id 1.
    const Record task = stored().at(1);
    EXPECT_EQ(task.text(sch::TaskType), "Run Program");
    EXPECT_EQ(task.text(sch::Category), "General");
    EXPECT_EQ(task.text(sch::Command), "backup.sh");
    // The date is the clock's day, because the wizard was left to its default date.
    EXPECT_EQ(task.number(sch::Date), kToday);
    EXPECT_FALSE(task.flag(sch::Disabled));

    // A second wizard finds "General" already present and does not add it again.
    openAdd(WizardKind::Message, "addMessageWizard");
    press("cancelButton");
    EXPECT_EQ(categories(), std::vector<std::string>{"General"}) << "added once";
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(TaskWizardTest, EachWizardKeepsItsPlacementUnderItsOwnName) {
    const std::tuple<WizardKind, const char*, const char*> wizards[] = {
        {WizardKind::Message, "addMessageWizard", "AddMessageWizard"},
        {WizardKind::Program, "addProgramWizard", "AddProgramWizard"},
        {WizardKind::Task, "addTaskWizard", "AddTaskWizard"},
    };
    for (const auto& [kind, name, section] : wizards) {
        // Each wizard reads only its own section, so one written section is enough for each round.
        writeIni(std::string("[") + section + "]\nXPosit=130\nYPosit=90\nWidth=760\nHeight=640\n");
        openAdd(kind, name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->geometry(), QRect(130, 90, 760, 640)) << name;
        window->setGeometry(70, 60, 770, 650);
        // Cancelling still saves the moved placement; XPosit=70 in the ini text shows the new
        // position was written.
        press("cancelButton");
        EXPECT_NE(ini().find("XPosit=70"), std::string::npos) << section;
    }
}

TEST_F(TaskWizardTest, ASpecialEventCopiesTheTaskOnceAndMarksTheSourceToSkip) {
    // The source is disabled and has an alarm, so the test can check which of these the copy takes
    // over.
    const Record source = addTask(3, [](Record& r) {
        r.setFlag(sch::Alarm, true);
        r.setText(sch::AlarmFile, "bell.wav");
        r.setFlag(sch::Disabled, true);
    });
    // Adds the source's category so that it is one of the stored categories.
    addCategory("Work");
    openSpecial(stored().at(3));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Reschedule Event Wizard");
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(heading(), "Rescheduling...");
    // A special event has no "None" task type and no schedule-type choice; its copy is always
    // saved as "Once".
    EXPECT_EQ(window->findChildren<QAbstractButton*>("taskType3").size(), 0) << "no None";
    EXPECT_EQ(window->findChild<QWidget*>("scheduleTypeChoice"), nullptr);
    // For a "Run Program" source, pages 3 and 6 are left out.
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 4, 5, 4, 2, 1}));
    press("nextButton");
    // From page 1, two presses reach page 4, the "&When" tab.
    press("nextButton");
    EXPECT_EQ(tab(), "&When");
    auto* skip = find<QAbstractButton>("skipNextTime");
    EXPECT_EQ(skip->text(), "Skip next regular occurance of task being copied");
    // Marks the source rather than the copy: the copy is saved with SkipNextTime off and the
    // source with it on.
    skip->setChecked(true);
    press("nextButton");
    // Although the source is disabled, the copy starts enabled.
    EXPECT_FALSE(checked("disabled")) << "a disabled source gives an enabled event";
    press("finishButton");
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Completed);
    ASSERT_EQ(stored().size(), 2u);
    // The copy was given the next id, 4, beside the source's 3.
    const Record event = stored().at(4);
    EXPECT_EQ(event.text(sch::ScheduleType), "Once");
    EXPECT_FALSE(event.flag(sch::Disabled));
    EXPECT_FALSE(event.flag(sch::SkipNextTime));
    for (int field : {sch::Command, sch::Category, sch::AlarmFile, sch::TaskType}) {
        // Command, category, alarm file and task type are copied as they are; only the schedule
        // type becomes "Once".
        EXPECT_EQ(event.text(field), source.text(field));
    }
    EXPECT_TRUE(event.flag(sch::Alarm));
    const Record marked = stored().at(3);
    EXPECT_TRUE(marked.flag(sch::SkipNextTime));
    EXPECT_EQ(marked.text(sch::ScheduleType), "Day of Week");
    EXPECT_TRUE(storePrompter.shown.empty());
}

TEST_F(TaskWizardTest, ACancelledSpecialEventLeavesNothingBehind) {
    addTask(3);
    const auto before = stored();
    openSpecial(stored().at(3));
    ASSERT_NE(window, nullptr);
    // The copy is already in the table while the wizard is open, so cancelling has to remove it.
    EXPECT_EQ(stored().size(), 2u);
    // Closing the window counts as a cancel.
    window->close();
    settle();
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Cancelled);
    ASSERT_EQ(stored().size(), 1u);
    // The source matches its earlier copy field for field.
    EXPECT_TRUE(stored().at(3) == before.at(3));
}

TEST_F(TaskWizardTest, ATaskFallingDueWhileItIsCopiedIsPerformedOnceAndItsCopyNever) {
    // Due at 14:00 today while the clock reads 14:05, so it is overdue as soon as the scheduler
    // runs.
    addTask(3, [this](Record& r) {
        r.setText(sch::TaskType, "Display Message");
        r.setNumber(sch::Date, kToday);
        r.setNumber(sch::Time, at(14, 0));
        r.setMemo("Water the plants");
    });
    // The scheduler also needs these two tables, which the fixture does not open.
    for (Table* t : {&store.schedule1(), &store.history()}) {
        ASSERT_TRUE(runToCompletion(store.useTable(*t))->opened);
    }
    EventLog log;
    FakeFrame frame{log};
    FakeSound alarm{log};
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    // Shares the store and clock with the wizard, so both see the same records and the same time.
    Scheduler scheduler{{store, clock, storePrompter, frame, alarm, messages, launcher, nullptr}};
    scheduler.settings.active = true;

    openSpecial(stored().at(3));
    ASSERT_NE(window, nullptr);
    // The wizard is open over a copy of a task that is due now.
    for (int pass = 0; pass < 4; ++pass) runToCompletion(scheduler.timerEvent());
    EXPECT_EQ(messages.count, 1);
    // Three presses take the wizard from page 1 through pages 2 and 4 to page 5, its last page.
    press("nextButton");
    press("nextButton");
    press("nextButton");
    press("finishButton");
    EXPECT_EQ(response, FormResponse::Completed);
    std::vector<std::int64_t> history;
    // Counts the records flagged Completed, including the source and its saved copy.
    for (const auto& [id, r] : stored()) {
        if (r.flag(sch::Completed)) history.push_back(r.number(sch::Id));
    }
    EXPECT_EQ(history.size(), 1u) << "one occurrence performed";
    EXPECT_FALSE(stored().at(4).flag(sch::Disabled)) << "the special event is live once saved";
    // Released here because the fixture's TearDown releases only the schedule and categories
    // tables.
    for (Table* t : {&store.schedule1(), &store.history()}) store.releaseTable(*t);
}

}  // namespace
}  // namespace chronoly
