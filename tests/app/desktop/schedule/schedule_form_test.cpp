/*
 * Tests of the schedule task form started through runUpdateSchedule. Each test opens the form with
 * an Insert, Change or Delete request through the inherited begin helper, drives its controls by
 * object name, and then checks both the widgets and the schedule records that stored() reads back.
 * The inherited window, ended and response fields follow the form's coroutine. storePrompter
 * records every store message and answers confirmations in order. fs can make file writes fail,
 * including with a full-disk error.
 */
#include "app/desktop/schedule/schedule_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <cerrno>
#include <filesystem>
#include <map>

#include "app/desktop/schedule/task_window_test_support.h"
#include "schedule/task_rules.h"
#include "store/file/file_check.h"

namespace chronoly {
namespace {

using namespace testing_support;

class ScheduleFormTest : public TaskWindowTest {
protected:
    // The request, task and day are captured by value, so begin can start the form whenever it
    // likes; "updateSchedule" is the object name it waits for.
    void open(FormRequest request, Record task, DayCount shownDay = 0) {
        begin([this, request, task,
               shownDay] { return runUpdateSchedule(nullptr, parts(), request, task, shownDay); },
              "updateSchedule");
    }
    void openNew(DayCount shownDay = 0) {
        open(FormRequest::Insert, Record(scheduleTable()), shownDay);
    }
    QTabWidget* tabs() { return find<QTabWidget>("scheduleTabs"); }
    // Tabs are hidden rather than removed when the task type changes, so only the visible ones are
    // collected.
    std::vector<QString> visibleTabs() {
        std::vector<QString> out;
        for (int i = 0; i < tabs()->count(); ++i) {
            if (tabs()->isTabVisible(i)) out.push_back(tabs()->tabText(i));
        }
        return out;
    }
    // Matches the caption including its & mnemonic; settle lets the new page lay out before tests
    // ask whether its widgets are shown.
    void showTab(const char* caption) {
        for (int i = 0; i < tabs()->count(); ++i) {
            if (tabs()->tabText(i) == caption) tabs()->setCurrentIndex(i);
        }
        settle();
    }
};

// A new task takes the day handed over by the browser as its date, along with the form's other
// defaults.
TEST_F(ScheduleFormTest, ANewTaskStartsOnTheBrowsersDayWithTheFormsDefaults) {
    addCategory("Work");
    const DayCount march12 = dayCountOf(2026, 3, 12);
    openNew(march12);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Adding a Schedule Task");
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(visibleTabs(),
              (std::vector<QString>{"&Task", "&Command", "&Message", "&When", "&Advanced"}));
    EXPECT_TRUE(checked("taskType2")) << "Both";
    EXPECT_EQ(text("nextDate"), "Mar 12, 2026");
    EXPECT_EQ(text("nextTime"), "2:05PM");
    showTab("&When");
    EXPECT_TRUE(checked("scheduleType1")) << "Day of Week";
    for (const char* day :
         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Last"}) {
        EXPECT_TRUE(checked(day)) << day;
    }
    EXPECT_FALSE(checked("1st"));
    EXPECT_EQ(text("every"), "1");
    EXPECT_TRUE(checked("everyType1")) << "hour(s)";
    showTab("&Advanced");
    EXPECT_TRUE(checked("warn"));
    // Even with "Work" available, no category is selected for a new task.
    EXPECT_EQ(find<QComboBox>("category")->currentIndex(), -1);

    // The placeholder holds the new ID while the form is open.
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_TRUE(stored().at(1).flag(sch::Disabled));
    showTab("&Task");
    typeInto("description", "Water the plants");
    press("okButton");
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Completed);
    const Record task = stored().at(1);
    EXPECT_EQ(task.text(sch::Description), "Water the plants");
    EXPECT_EQ(task.number(sch::Date), march12);
    EXPECT_FALSE(task.flag(sch::Disabled));
    EXPECT_EQ(store.schedule().openCount(), 1) << "the form released what it used";
}

// The cases run in order: "None" comes first and sets the time to 11:59PM, and each later type
// keeps that time, so all four expect the same text.
TEST_F(ScheduleFormTest, TheTaskTypeShowsItsTabsAndNoneSetsTheLastMomentOfTheDay) {
    openNew();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* choice;
        std::vector<QString> tabs;
        bool time;
        bool command;
    };
    const Case cases[] = {
        {"taskType3", {"&Task", "&Message", "&When", "&Advanced"}, false, false},
        {"taskType0", {"&Task", "&Command", "&When", "&Advanced"}, true, true},
        {"taskType1", {"&Task", "&Message", "&When", "&Advanced"}, true, false},
        {"taskType2", {"&Task", "&Command", "&Message", "&When", "&Advanced"}, true, true},
    };
    for (const Case& c : cases) {
        showTab("&Task");
        choose(c.choice);
        EXPECT_EQ(visibleTabs(), c.tabs) << c.choice;
        showTab("&When");
        EXPECT_EQ(shown("nextTime"), c.time) << c.choice;
        showTab("&Command");
        // isVisibleTo checks the field against the form itself, so the answer does not depend on
        // which page is current, even when the Command tab is hidden.
        EXPECT_EQ(find<QLineEdit>("command")->isVisibleTo(window), c.command) << c.choice;
        // "None" set the time; the types after it keep that time.
        EXPECT_EQ(text("nextTime"), "11:59PM") << c.choice;
    }
}

// Per schedule type: only type 2 shows the ordinals, types 1 and 2 show the weekdays, and only
// type 5 shows the every fields.
TEST_F(ScheduleFormTest, TheScheduleTypeShowsTheFieldsItUses) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&When");
    struct Case {
        const char* choice;
        bool ordinals, weekdays, every;
    };
    const Case cases[] = {
        {"scheduleType0", false, false, false}, {"scheduleType1", false, true, false},
        {"scheduleType2", true, true, false},   {"scheduleType3", false, false, false},
        {"scheduleType4", false, false, false}, {"scheduleType5", false, false, true},
    };
    for (const Case& c : cases) {
        choose(c.choice);
        EXPECT_EQ(shown("everyOrdinals"), c.ordinals) << c.choice;
        EXPECT_EQ(shown("weekdays"), c.weekdays) << c.choice;
        EXPECT_EQ(shown("everyFields"), c.every) << c.choice;
    }
}

// The three alarm file controls are disabled until the alarm box is checked.
TEST_F(ScheduleFormTest, TheAlarmEnablesItsFileControls) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&Advanced");
    for (const char* name : {"alarmFile", "browseWavButton", "playButton"}) {
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    }
    press("alarm");
    for (const char* name : {"alarmFile", "browseWavButton", "playButton"}) {
        EXPECT_TRUE(find(name)->isEnabled()) << name;
    }
    // A name with trailing blanks that names no file plays nothing and moves the focus to the
    // browse button.
    typeInto("alarmFile", "missing.wav   ");
    press("playButton");
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(find("browseWavButton")->hasFocus());
    std::ofstream("bell.wav") << "RIFF";
    // The trailing blanks are stripped before the file is played: "bell.wav  " is played as
    // "bell.wav".
    typeInto("alarmFile", "bell.wav  ");
    press("playButton");
    EXPECT_EQ(sound.played, std::vector<std::string>{"bell.wav"});
}

TEST_F(ScheduleFormTest, ADateOffTheScheduleIsWarnedOfAndKept) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&When");
    choose("scheduleType2");  // Day of Month
    // Only Tuesday and "2nd" stay checked, so the first Tuesday does not fit the schedule.
    for (const char* day :
         {"Sunday", "Monday", "Wednesday", "Thursday", "Friday", "Saturday", "Last"}) {
        find<QCheckBox>(day)->setChecked(false);
    }
    find<QCheckBox>("2nd")->setChecked(true);
    enter("nextDate", "Dec 1, 2026");  // the first Tuesday
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Warning");
    EXPECT_EQ(box->text(), "Date given does not match schedule type.");
    answer(box, QMessageBox::Ok);
    // The warning does not change the date; it is saved as typed after a second warning on OK.
    EXPECT_EQ(text("nextDate"), "Dec 1, 2026");
    press("okButton");
    answer(openBox(), QMessageBox::Ok);  // warned again on OK
    EXPECT_TRUE(ended);
    EXPECT_EQ(stored().at(1).number(sch::Date), dayCountOf(2026, 12, 1));
}

// With these settings, the warning comes one day and one hour before the task: 9:00AM on May 5
// gives 8:00AM on May 4.
TEST_F(ScheduleFormTest, TheWarningSectionDerivesTheAdvanceWarning) {
    writeIni("[Warning]\nActive=1\nDate=1\nTime=360000\n");
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&When");
    choose("scheduleType0");  // Once
    typeInto("nextTime", "9:00AM");
    enter("nextDate", "May 5, 2026");
    EXPECT_EQ(text("advanceWarningDate"), "May 4, 2026");
    EXPECT_EQ(text("advanceWarningTime"), "8:00AM");
}

// A warning on May 6 after a task on May 5 brings up an untitled message, and both warning fields
// are cleared.
TEST_F(ScheduleFormTest, AWarningAfterTheTaskIsClearedWithAMessage) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&When");
    choose("scheduleType0");
    enter("nextDate", "May 5, 2026");
    typeInto("advanceWarningTime", "10:00AM");
    enter("advanceWarningDate", "May 6, 2026");
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Advanced Warning cannot be after scheduled task.");
    EXPECT_EQ(box->windowTitle(), "");
    answer(box, QMessageBox::Ok);
    EXPECT_EQ(text("advanceWarningDate"), "");
    EXPECT_EQ(text("advanceWarningTime"), "");
}

// Feb 30 cannot be a date, so OK is refused: the focus goes back to the field, its text is kept,
// and the placeholder stays as it was.
TEST_F(ScheduleFormTest, AnEntryThatDoesNotFitIsRefusedAndNothingIsSaved) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&Task");
    typeInto("description", "Typed");
    showTab("&When");
    typeInto("nextDate", "Feb 30, 2026");
    press("okButton");
    EXPECT_FALSE(ended);
    EXPECT_TRUE(find("nextDate")->hasFocus());
    EXPECT_EQ(text("nextDate"), "Feb 30, 2026");
    EXPECT_TRUE(stored().at(1).flag(sch::Disabled)) << "still the placeholder";
    press("cancelButton");
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Cancelled);
    // Cancelling a new task removes its placeholder, which leaves the schedule empty.
    EXPECT_TRUE(stored().empty());
}

TEST_F(ScheduleFormTest, AFailedSaveKeepsTheFormOpenWithWhatWasTyped) {
    openNew();
    ASSERT_NE(window, nullptr);
    // Someone removes the placeholder while the form is open.
    Record placeholder(scheduleTable());
    store.schedule().positionByKey(sch::KeyId);
    ASSERT_TRUE(store.schedule().next(placeholder));
    ASSERT_TRUE(store.schedule().erase());
    typeInto("description", "Typed");
    showTab("&Advanced");
    press("okButton");
    EXPECT_FALSE(ended);
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    // The failed insert returns the form to its first tab and its first control, and what was
    // typed stays in place.
    EXPECT_EQ(storePrompter.shown[0].caption, "Record Insert Error");
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_TRUE(find("taskType2")->hasFocus());
    EXPECT_EQ(text("description"), "Typed");
    press("cancelButton");
    EXPECT_TRUE(ended);
}

// The disk fills while the form is open: saving shows the standard warning
// with the reason, the form stays open with what was typed, the file stays
// sound with the task as it was; once there is space again the same save
// goes through.
TEST_F(ScheduleFormTest, ASaveOnAFullDiskKeepsTheFormAndTheFileAndWorksOnceThereIsSpace) {
    struct Case {
        const char* name;
        bool insert;
        std::vector<std::string> captions;  // of the warnings, the first with the reason
    };
    const Case cases[] = {
        {"a new task", true, {"Record Insert Error"}},
        // The failed change, then the question whether to try again
        // (answered Cancel: back to the form).
        {"a changed task", false, {"Update Operation Error", "Record Update Error"}},
    };
    // The tables the frame creates at start-up exist before the disk fills.
    ASSERT_TRUE(runToCompletion(store.useTable(store.scripting()))->opened);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storePrompter.shown.clear();
        if (c.insert) {
            openNew();
        } else {
            addTask(7);
            open(FormRequest::Change, stored().at(7));
        }
        ASSERT_NE(window, nullptr);
        const std::map<std::int64_t, Record> before = stored();
        typeInto("description", "Typed as the disk filled");

        // The current count of file-changing operations is passed, so the failure starts with the
        // save's first write and reports ENOSPC.
        fs.failFrom(fs.mutatingOperations(), ENOSPC);
        press("okButton");
        EXPECT_FALSE(ended);
        std::vector<std::string> captions;
        for (const Message& m : storePrompter.shown) captions.push_back(m.caption);
        EXPECT_EQ(captions, c.captions);
        ASSERT_FALSE(storePrompter.shown.empty());
        EXPECT_NE(storePrompter.shown[0].text.find("No space left on device"), std::string::npos)
            << storePrompter.shown[0].text;
        EXPECT_EQ(text("description"), "Typed as the disk filled");
        // After the failed save, the record file is checked for structural faults, and every
        // stored description must still match what it was before.
        const CheckReport report = checkRecordFile(fs, "SM.KDB");
        EXPECT_TRUE(report.sound()) << ::testing::PrintToString(report.faults);
        const std::map<std::int64_t, Record> during = stored();
        ASSERT_EQ(during.size(), before.size());
        for (const auto& [number, record] : before) {
            EXPECT_EQ(during.at(number).text(sch::Description), record.text(sch::Description));
        }

        fs.clearFailure();
        storePrompter.shown.clear();
        press("okButton");
        EXPECT_TRUE(ended);
        EXPECT_EQ(response, FormResponse::Completed);
        EXPECT_TRUE(storePrompter.shown.empty());
        // Only one record is left at this point, so the first one in the map is the saved task.
        const Record saved = stored().begin()->second;
        EXPECT_EQ(saved.text(sch::Description), "Typed as the disk filled");
        EXPECT_FALSE(saved.flag(sch::Disabled));
        EXPECT_TRUE(checkRecordFile(fs, "SM.KDB").sound());
        // The next case starts from an empty schedule.
        store.schedule().positionByKey(sch::KeyId);
        Record any(scheduleTable());
        while (store.schedule().next(any)) ASSERT_TRUE(store.schedule().erase());
    }
    store.releaseTable(store.scripting());
}

// OK on an unaltered change writes nothing and reports Cancelled; once the description is changed,
// the same OK saves it and reports Completed.
TEST_F(ScheduleFormTest, AChangeWithoutAlterationWritesNothing) {
    addCategory("Work");
    addCategory("Home");
    const Record task = addTask(4);
    open(FormRequest::Change, stored().at(4));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Changing a Schedule Task");
    // The combo lists the categories with Home first and shows the task's stored category.
    EXPECT_EQ(find<QComboBox>("category")->currentText(), "Work");
    EXPECT_EQ(find<QComboBox>("category")->itemText(0), "Home");
    EXPECT_EQ(visibleTabs(), (std::vector<QString>{"&Task", "&Command", "&When", "&Advanced"}));
    press("okButton");
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Cancelled);

    open(FormRequest::Change, stored().at(4));
    typeInto("description", "Back up twice");
    press("okButton");
    EXPECT_EQ(response, FormResponse::Completed);
    EXPECT_EQ(stored().at(4).text(sch::Description), "Back up twice");
}

// With no categories to list, the combo is empty, so saving writes a blank category.
TEST_F(ScheduleFormTest, WithoutCategoriesTheTasksCategoryBecomesBlank) {
    addTask(4);
    open(FormRequest::Change, stored().at(4));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(find<QComboBox>("category")->count(), 0);
    press("okButton");
    EXPECT_EQ(response, FormResponse::Completed);
    EXPECT_EQ(stored().at(4).text(sch::Category), "");
}

TEST_F(ScheduleFormTest, ADeleteIsConfirmedWithoutAWindow) {
    addTask(4);
    // Answers are used in order: the first delete is answered Cancel and keeps the task, the
    // second is answered OK and removes it.
    storePrompter.answers = {button::kCancel, button::kOk};
    open(FormRequest::Delete, stored().at(4));
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Cancelled);
    EXPECT_EQ(stored().size(), 1u);
    open(FormRequest::Delete, stored().at(4));
    EXPECT_EQ(response, FormResponse::Completed);
    EXPECT_TRUE(stored().empty());
    ASSERT_EQ(storePrompter.shown.size(), 2u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Confirm Delete");
}

TEST_F(ScheduleFormTest, ControlsCarryTheirLabelsAsNames) {
    openNew();
    ASSERT_NE(window, nullptr);
    const std::pair<const char*, const char*> labelled[] = {
        {"description", "&Description:"},
        {"command", "Comma&nd:"},
        {"startIn", "Start &in:"},
        {"nextDate", "&Next Date to Perform Task:"},
        {"nextTime", "&Time:"},
        {"advanceWarningDate", "&Advance Warning Date:"},
        {"alarmFile", "WAV File to Play:"},
        {"category", "&Category:"},
    };
    // A control counts as labelled when its buddy label has exactly the expected text, mnemonic
    // included.
    for (const auto& [name, label] : labelled) {
        QWidget* control = find(name);
        bool found = false;
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->buddy() == control) found = l->text() == label;
        }
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(find("description")->toolTip(), "Description or Title of Task");
    EXPECT_EQ(find("playButton")->toolTip(), "Let's hear it!");
    EXPECT_EQ(find("skipNextTime")->property("text").toString(), "&Skip Next Time");
}

// The file dialog open now over the form, if any.
QFileDialog* fileDialog() {
    settle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

void chooseIn(QFileDialog* dialog, const QString& file) {
    ASSERT_NE(dialog, nullptr);
    // Typed as the user would: the dialog's folder view fills in later.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(file);
    // Through QDialog, where accept() is public; the dialog's own still runs.
    static_cast<QDialog*>(dialog)->accept();
    settle();
}

// The folder name contains a space, so the quoting of an executable's path is tested.
TEST_F(ScheduleFormTest, BrowsingForAProgramRunsWhatCanRunAndStartsAnythingElse) {
    const std::string dir = std::filesystem::current_path().string() + "/My Tools";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/backup") << "#!/bin/sh\n";
    std::filesystem::permissions(dir + "/backup", std::filesystem::perms::owner_all);
    std::ofstream(dir + "/notes.odt") << "notes";
    struct Case {
        const char* file;
        const char* startIn;
        QString command;
        QString path;
    };
    const QString folder = QString::fromStdString(dir);
    // An executable becomes a quoted command, while any other file is prefixed with "START" and
    // left unquoted; a blank Start In takes the file's folder, and "/srv" is kept as entered.
    const Case cases[] = {
        {"backup", "", "'" + folder + "/backup'", folder},
        {"notes.odt", "", "START " + folder + "/notes.odt", folder},
        {"notes.odt", "/srv", "START " + folder + "/notes.odt", "/srv"},
    };
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&Command");
    for (const Case& c : cases) {
        find<QLineEdit>("startIn")->setText(c.startIn);
        press("browseProgramButton");
        QFileDialog* dialog = fileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Choose a Program to Start");
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->nameFilters().front(), "All Files (*)");
        chooseIn(dialog, folder + "/" + c.file);
        EXPECT_EQ(text("command"), c.command) << c.file;
        EXPECT_EQ(text("startIn"), c.path) << c.file;
    }
    // A cancelled dialog leaves the command as it was.
    press("browseProgramButton");
    fileDialog()->reject();
    settle();
    EXPECT_EQ(text("command"), cases[2].command);
}

// Pressing Play with the alarm on but no file named opens the WAV dialog instead; its filter
// matches any case of the extension, so Bell.WAV can be chosen.
TEST_F(ScheduleFormTest, PlayWithoutAFileOpensTheWavDialog) {
    std::ofstream("Bell.WAV") << "RIFF";
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&Advanced");
    press("alarm");
    press("playButton");
    QFileDialog* dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select WAV File for Alarm");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"WAV Files (*.[Ww][Aa][Vv])"});
    chooseIn(dialog, QDir::currentPath() + "/Bell.WAV");
    EXPECT_EQ(text("alarmFile"), QDir::currentPath() + "/Bell.WAV");
    press("playButton");
    EXPECT_EQ(sound.played.size(), 1u);
}

// Both date buttons open the calendar as a child of the form; closing it without a pick leaves
// both dates as they were.
TEST_F(ScheduleFormTest, TheDateButtonsOpenTheCalendarOverTheForm) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&When");
    const QString before = text("nextDate");
    for (const char* button : {"pickNextDateButton", "pickWarningDateButton"}) {
        press(button);
        QWidget* calendar = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "calendarWindow" && w->isVisible()) calendar = w;
        }
        ASSERT_NE(calendar, nullptr) << button;
        EXPECT_EQ(calendar->windowTitle(), "Select Date");
        EXPECT_EQ(calendar->parentWidget(), window);
        calendar->close();
        settle();
    }
    EXPECT_EQ(text("nextDate"), before);
    EXPECT_EQ(text("advanceWarningDate"), "");
}

// The scripting window is a child of the form, and OK has no effect while it is open.
TEST_F(ScheduleFormTest, ScriptingOpensTheScriptOfTheTaskOverTheForm) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&Command");
    press("scriptingButton");
    QWidget* scripting = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "addScripting" && w->isVisible()) scripting = w;
    }
    ASSERT_NE(scripting, nullptr);
    EXPECT_EQ(scripting->parentWidget(), window);
    // OK waits while the script is open.
    press("okButton");
    EXPECT_FALSE(ended);
    scripting->close();
    settle();
    press("okButton");
    EXPECT_TRUE(ended);
}

// A step is added to the script under the new task's ID, and cancelling the task removes that step
// together with the placeholder.
TEST_F(ScheduleFormTest, ACancelledNewTaskTakesTheStepsAddedToItsScriptAlong) {
    openNew();
    ASSERT_NE(window, nullptr);
    showTab("&Command");
    press("scriptingButton");
    QWidget* scripting = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "addScripting" && w->isVisible()) scripting = w;
    }
    ASSERT_NE(scripting, nullptr);
    scripting->findChild<QAbstractButton*>("addButton")->click();
    settle();
    QWidget* step = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "updateScripting" && w->isVisible()) step = w;
    }
    ASSERT_NE(step, nullptr);
    step->findChild<QAbstractButton*>("okButton")->click();
    settle();
    scripting->close();
    settle();
    // Opened only so the record count can be read, and released at the end of the test.
    runToCompletion(store.useTable(store.scripting()));
    EXPECT_EQ(store.scripting().recordCount(), 1u);
    press("cancelButton");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(store.scripting().recordCount(), 0u) << "the next task with ID 1 has no script";
    store.releaseTable(store.scripting());
}

// Every file-changing operation fails, so no placeholder can be created: no window opens, the
// request ends Cancelled, and the last message reports the auto-increment failure.
TEST_F(ScheduleFormTest, AnInsertThatCannotBePrimedOpensNothing) {
    fs.failFrom(fs.mutatingOperations());
    openNew();
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, FormResponse::Cancelled);
    ASSERT_FALSE(storePrompter.shown.empty());
    EXPECT_EQ(storePrompter.shown.back().caption, "Auto Increment Error");
    // Cleared so that teardown can write again.
    fs.clearFailure();
}

// The form is placed from the UpdateSchedule section, and the moved position is written back to
// that section when the form closes, even when it closes through Cancel.
TEST_F(ScheduleFormTest, ThePlacementIsKeptUnderUpdateSchedule) {
    writeIni("[UpdateSchedule]\nXPosit=120\nYPosit=80\nWidth=600\nHeight=470\n");
    openNew();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), QRect(120, 80, 600, 470));
    window->setGeometry(60, 70, 610, 480);
    press("cancelButton");
    EXPECT_NE(ini().find("XPosit=60"), std::string::npos) << ini();
}

}  // namespace
}  // namespace chronoly
