// Selections made in the desktop program's search window are the ones the
// command line lists: the window selects and unselects tasks in the tables
// on disk, and `chronolyctl list --selected`, another process, reads them.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <regex>
#include <set>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/search/search_schedule_window.h"
#include "runtime/clock.h"
#include "store/layout/tables.h"
#include "support/program_runs.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Plays nothing, so a search run can ask for sounds in a test without making any.
class NoSound final : public SoundPlayer {
public:
    void play(const std::string&) override {}
};

class SelectionEndToEndTest : public WindowTest {
protected:
    // Both tables must open before any task is added. An ASSERT failure here ends SetUp, and the
    // test body then does not run.
    void SetUp() override {
        WindowTest::SetUp();
        // The files of the working directory, as the desktop program keeps them.
        for (Table* t : {&disk.schedule(), &disk.categories()}) {
            ASSERT_TRUE(runToCompletion(disk.useTable(*t))->opened);
        }
        // The tests below rely on these descriptions: "backup" begins ids 1 and 3 regardless of
        // case, "water" begins only id 4, and "backup w" begins only id 3.
        const char* descriptions[] = {"Backup home", "Mail", "backup work", "Water plants"};
        for (int id = 1; id <= 4; ++id) {
            Record task(scheduleTable());
            task.setNumber(sch::Id, id);
            task.setText(sch::TaskType, "Display Message");
            task.setText(sch::Description, descriptions[id - 1]);
            task.setText(sch::ScheduleType, "Once");
            task.setNumber(sch::Date, dayCountOf(2026, 12, 20));
            ASSERT_TRUE(disk.schedule().add(task));
        }
    }
    // Lets go of the two tables that SetUp opened, before the base class tears down its own state.
    void TearDown() override {
        for (Table* t : {&disk.schedule(), &disk.categories()}) {
            disk.releaseTable(*t);
        }
        WindowTest::TearDown();
    }

    // One search run in the window: `criterion` begins the description,
    // `choice` answers the question what to do.
    void searchAndChoose(const QString& criterion, const char* choice) {
        bool ended = false;
        // The coroutine lambda takes its inputs as parameters, not captures. Captures would live
        // in the temporary lambda object, which dies at the end of this statement while the
        // coroutine may still be suspended. `ended` lives on this function's frame, which outlasts
        // the wait below.
        QCoro::Task<void> running = [](TaskWindowParts parts, bool* done) -> QCoro::Task<void> {
            co_await runSearchSchedule(nullptr, parts);
            *done = true;
        }(TaskWindowParts{disk, clock, sound, {}}, &ended);
        settle();
        QWidget* window = nullptr;
        // Picks the visible top-level "SearchSchedule" window; if more than one were visible, the
        // last one listed would win.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "SearchSchedule" && w->isVisible()) window = w;
        }
        ASSERT_NE(window, nullptr);
        auto* description = window->findChild<QLineEdit*>("description");
        description->setFocus();
        // Typing into the ignored description field gives it its default match type, so the search
        // has one criterion.
        QTest::keyClicks(description, criterion);
        window->findChild<QAbstractButton*>("beginSearchButton")->click();
        settle();
        QWidget* question = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "QBETASK_$WINDOW" && w->isVisible()) question = w;
        }
        ASSERT_NE(question, nullptr);
        question->findChild<QAbstractButton*>(choice)->click();
        // The run ends only after the choice is carried out; up to 1000 event-loop passes are
        // allowed before the test fails.
        for (int i = 0; i < 1000 && !ended; ++i) settle();
        ASSERT_TRUE(ended);
    }

    // The IDs `chronolyctl list --selected --json` prints.
    std::set<int> listedByCommandLine() {
        // `-C` names this process's working directory, so the other program reads the same tables
        // that the window wrote.
        const std::string dir = std::filesystem::current_path().string();
        const std::optional<std::string> json =
            firstLineOfRun({CHRONOLYCTL_PATH, "-C", dir, "list", "--selected", "--json"});
        // EXPECT rather than ASSERT, because this function returns a value; when no line comes
        // back, the empty text below yields an empty set.
        EXPECT_TRUE(json);
        std::set<int> ids;
        // Matches each `"id":` with or without one space before the digits. For example, `[{"id":
        // 1}, {"id":3}]` gives {1, 3}. Only the first output line is scanned.
        const std::regex id("\"id\": ?([0-9]+)");
        const std::string text = json.value_or("");
        for (auto m = std::sregex_iterator(text.begin(), text.end(), id);
             m != std::sregex_iterator(); ++m) {
            ids.insert(std::stoi((*m)[1]));
        }
        return ids;
    }

    // Fixed at 9:00 on Dec 12, 2026, eight days before the date given to every task in SetUp.
    SettableClock clock{Moment{dayCountOf(2026, 12, 12), timeValueOf(9, 0, 0, 0)}};
    NoSound sound;
    RecordStore disk{storePrompter};
};

TEST_F(SelectionEndToEndTest, TagsTheWindowSetsAreListedByTheCommandLine) {
    EXPECT_EQ(listedByCommandLine(), std::set<int>{});
    searchAndChoose("backup", "selectButton");
    EXPECT_EQ(listedByCommandLine(), (std::set<int>{1, 3}));
    searchAndChoose("water", "selectButton");  // keeps the old selections (No)
    EXPECT_EQ(listedByCommandLine(), (std::set<int>{1, 3, 4}));
    // The answer is {1, 4}: only task 3 begins with "backup w", so only its tag is cleared.
    searchAndChoose("backup w", "unselectButton");
    EXPECT_EQ(listedByCommandLine(), (std::set<int>{1, 4}));
}

}  // namespace
}  // namespace chronoly
