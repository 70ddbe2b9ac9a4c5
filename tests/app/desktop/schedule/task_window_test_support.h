/*
 * Gives each task-window test open schedule and categories tables, a clock fixed at 14:05 on
 * kToday, and a sound player that only records what it is asked to play. A test starts a window's
 * coroutine with begin, which looks up the visible TaskDialog and keeps `ended` and `response`
 * current as the run finishes. The test then drives that window through its named controls, with
 * settle after each press and each Enter so the window has reacted before the next check. stored
 * and categories read the tables back in key order, so a test can compare what a window saved.
 */
#pragma once
// What the tests of the task windows share: the tables with a few tasks
// and categories, the window under test found by its name, its controls
// by theirs, and the tasks as stored.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <map>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/schedule/task_dialog.h"
#include "app/desktop/widgets/date_time_entry.h"
#include "runtime/clock.h"
#include "store/layout/tables.h"

namespace chronoly::testing_support {

// Keeps every requested file name in call order, repeats included, so tests can check which sounds
// a window asked for without playing any.
class RecordingSound final : public SoundPlayer {
public:
    void play(const std::string& file) override { played.push_back(file); }
    std::vector<std::string> played;
};

// The last two parts of timeValueOf are left at zero, so at(9, 0) is nine o'clock sharp.
inline TimeValue at(int h, int m) { return timeValueOf(h, m, 0, 0); }

class TaskWindowTest : public WindowTest {
protected:
    // Both the clock and addTask's default date are based on this day, which fits the Saturday
    // flag that addTask sets.
    const DayCount kToday = dayCountOf(2026, 12, 12);  // a Saturday

    // Both tables must be open before any window starts; a failed open stops the test before its
    // body runs.
    void SetUp() override {
        WindowTest::SetUp();
        for (Table* t : {&store.schedule(), &store.categories()}) {
            ASSERT_TRUE(runToCompletion(store.useTable(*t))->opened);
        }
    }
    void TearDown() override {
        WindowTest::TearDown();
        store.releaseTable(store.schedule());
        store.releaseTable(store.categories());
    }

    // The last member is left value-initialised for every window these tests open.
    TaskWindowParts parts() { return {store, clock, sound, {}}; }

    void addCategory(const char* name) {
        Record category(categoriesTable());
        category.setText(cat::Category, name);
        ASSERT_TRUE(store.categories().add(category));
    }
    // Each task starts as a Saturday "Run Program" in "Work", due at 9:00 a week after kToday;
    // `fill` may overwrite any field before the add. The returned record includes fill's changes,
    // and a failed add is reported but does not stop the test.
    Record addTask(std::int32_t id, const std::function<void(Record&)>& fill = {}) {
        Record task(scheduleTable());
        task.setNumber(sch::Id, id);
        task.setText(sch::TaskType, "Run Program");
        task.setText(sch::Description, "Back up");
        task.setText(sch::ScheduleType, "Day of Week");
        task.setFlag(sch::Saturday, true);
        task.setText(sch::Command, "backup.sh");
        task.setText(sch::Category, "Work");
        task.setNumber(sch::Date, kToday + 7);
        task.setNumber(sch::Time, at(9, 0));
        if (fill) fill(task);
        EXPECT_TRUE(store.schedule().add(task));
        return task;
    }
    // Each id maps to a copy of its record; emplace keeps the first record read for an id.
    std::map<std::int64_t, Record> stored() {
        std::map<std::int64_t, Record> out;
        Record r(scheduleTable());
        // Repositioning before each walk makes next() start again from the lowest id rather than
        // from where an earlier walk stopped.
        store.schedule().positionByKey(sch::KeyId);
        while (store.schedule().next(r)) out.emplace(r.number(sch::Id), r);
        return out;
    }
    std::vector<std::string> categories() {
        std::vector<std::string> out;
        Record r(categoriesTable());
        store.categories().positionByKey(cat::KeyCategory);
        while (store.categories().next(r)) out.push_back(r.text(cat::Category));
        return out;
    }

    // Starts `run` and finds the window it opens by its object name.
    void begin(std::function<QCoro::Task<FormResponse>()> run, const char* name) {
        // Cleared first, so a run that finished earlier cannot make this window look ended.
        ended = false;
        running_ = track(std::move(run));
        // Lets the coroutine open its window before the search below.
        settle();
        window = nullptr;
        // Only visible windows with the exact object name count; if there are several, the last
        // one listed wins. `window` stays null when none matches or when the match is not a
        // TaskDialog.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) window = qobject_cast<TaskDialog*>(w);
        }
    }
    template <typename T = QWidget>
    T* find(const char* name) {
        // A null window or a missing control records a non-fatal failure that names the control.
        T* found = window ? window->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void press(const char* name) {
        find<QAbstractButton>(name)->click();
        settle();
    }
    // Radio choices are buttons, so choosing one is the same click.
    void choose(const char* name) { press(name); }
    bool shown(const char* name) { return find<QWidget>(name)->isVisible(); }
    void typeInto(const char* name, const QString& text) {
        auto* entry = find<QLineEdit>(name);
        // Focus and select-all make the typed text replace what the entry already holds instead of
        // being added to it.
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, text);
    }
    // Types into an entry and leaves it with Enter, as the user accepts it.
    void enter(const char* name, const QString& text) {
        typeInto(name, text);
        QTest::keyClick(find<QLineEdit>(name), Qt::Key_Return);
        settle();
    }
    QString text(const char* name) { return find<QLineEdit>(name)->text(); }
    bool checked(const char* name) { return find<QAbstractButton>(name)->isChecked(); }

    SettableClock clock{Moment{kToday, at(14, 5)}};
    RecordingSound sound;
    TaskDialog* window = nullptr;
    bool ended = false;
    // Stays Cancelled until track stores the run's real result.
    FormResponse response = FormResponse::Cancelled;

private:
    QCoro::Task<void> track(std::function<QCoro::Task<FormResponse>()> run) {
        response = co_await run();
        // Set only after `response` is stored, so a test that sees `ended` can also read the
        // result.
        ended = true;
    }
    QCoro::Task<void> running_;
};

}  // namespace chronoly::testing_support
