// Renders the Setup window, a message window, the calendar and the script
// windows as they look, and with CHRONOLY_SCREENSHOTS=DIR also writes them
// there as setup.png, message-window.png, calendar.png, scripting.png and
// script-step.png (for the documentation).

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <string>

#include "app/desktop/widgets/calendar_window.h"
#include "app/desktop/engine/message_window.h"
#include "app/desktop/script/script_step_form.h"
#include "app/desktop/script/scripting_list_window.h"
#include "app/desktop/engine/setup_window.h"
#include "app/desktop/desktop_test_support.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

QWidget* shownWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return w;
    }
    return nullptr;
}

// The window as drawn; saved when a directory is asked for.
void render(QWidget* window, const char* file) {
    ASSERT_NE(window, nullptr);
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window->size() * image.devicePixelRatio());
    // Something is drawn: not every pixel has the background's colour.
    const QRgb background = image.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; y += 2) {
        for (int x = 0; x < image.width() && !drawn; x += 2)
            drawn = image.pixel(x, y) != background;
    }
    EXPECT_TRUE(drawn) << file;
    if (const char* dir = std::getenv("CHRONOLY_SCREENSHOTS")) {
        const QString path = QString::fromLocal8Bit(dir) + "/" + file;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

class ScreenshotTest : public WindowTest {};

TEST_F(ScreenshotTest, SetupWindow) {
    Settings settings;
    settings.historyExpires = 30;
    QCoro::Task<void> running = runSetup(nullptr, store, settings, nullptr);
    settle();
    QWidget* window = shownWindow("setupWindow");
    render(window, "setup.png");
    if (window) window->close();
    settle();
}

TEST_F(ScreenshotTest, MessageWindow) {
    MessageWindowManager windows(store);
    windows.open("Quarterly VAT return is due on Friday.\nThe figures are in the shared folder.");
    settle();
    render(shownWindow("messageWindow"), "message-window.png");
}

TEST_F(ScreenshotTest, Calendar) {
    SettableClock clock{Moment{dayCountOf(2026, 4, 15), timeValueOf(9, 0, 0, 0)}};
    Record task(scheduleTable());
    task.setText(sch::ScheduleType, "Day of Week");
    task.setFlag(sch::Monday, true);
    task.setFlag(sch::Friday, true);
    QCoro::Task<DayCount> running = calendar(nullptr, dayCountOf(2026, 4, 17), "Next Date",
                                             CalendarMode::FitTask, &task, clock);
    settle();
    QWidget* window = shownWindow("calendarWindow");
    render(window, "calendar.png");
    if (window) window->close();
    settle();
}

// A script that waits for an editor, types a greeting, saves over D-Bus
// and closes the editor.
class ScriptScreenshotTest : public ScreenshotTest {
protected:
    void SetUp() override {
        ScreenshotTest::SetUp();
        ASSERT_TRUE(runToCompletion(store.useTable(store.scripting()))->opened);
        struct Step {
            const char* action;
            int field;
            const char* text;
        };
        const Step steps[] = {
            {"Wait", scr::WaitForWindow, "Untitled - Notes*"},
            {"Send Keystrokes", scr::Keystrokes, "Dear all,[EnterKey][EnterKey]"},
            {"DDE (Dynamic Data Exchange)", scr::DdeApplicationName, "org.example.Notes"},
            {"Close Program", scr::Keystrokes, ""},
        };
        std::int32_t sequence = 1;
        for (const Step& s : steps) {
            Record step(scriptingTable());
            step.setNumber(scr::Id, 7);
            step.setNumber(scr::Sequence, sequence++);
            step.setText(scr::Action, s.action);
            step.setText(s.field, s.text);
            if (std::string(s.action) == "Wait") step.setNumber(scr::SecondsToWait, 5);
            if (std::string(s.action).starts_with("DDE")) step.setText(scr::DdeCommand, "save");
            ASSERT_TRUE(store.scripting().add(step));
            if (sequence == 3) keystrokes_ = step;
        }
    }
    void TearDown() override {
        store.releaseTable(store.scripting());
        ScreenshotTest::TearDown();
    }
    Record keystrokes_{scriptingTable()};
};

TEST_F(ScriptScreenshotTest, StepList) {
    QCoro::Task<void> running = runAddScripting(nullptr, store, 7, nullptr);
    settle();
    QWidget* window = shownWindow("addScripting");
    render(window, "scripting.png");
    if (window) window->close();
    settle();
}

TEST_F(ScriptScreenshotTest, StepForm) {
    QCoro::Task<StepFormResult> running =
        runUpdateScripting(nullptr, store, FormRequest::Change, keystrokes_, nullptr);
    settle();
    QWidget* window = shownWindow("updateScripting");
    render(window, "script-step.png");
    if (window) window->close();
    settle();
}

}  // namespace
}  // namespace chronoly
