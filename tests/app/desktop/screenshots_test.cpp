// Renders the Setup window, a message window, the calendar, the script
// windows, the schedule form, a wizard, the schedule browser, the
// categories, the to-do list and the report preview
// as they look, each at its designed size and showing a known text where it
// belongs, and with CHRONOLY_SCREENSHOTS=DIR also writes them there as
// setup.png, message-window.png, calendar.png, scripting.png,
// script-step.png, schedule-form.png, wizard.png, view-schedule.png,
// categories.png, todo-list.png and report-preview.png (for the
// documentation).

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <cstdlib>
#include <string>
#include <tuple>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/engine/message_window.h"
#include "app/desktop/engine/setup_window.h"
#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/reports/report_preview.h"
#include "app/desktop/schedule/category_list_window.h"
#include "app/desktop/schedule/schedule_browser_window.h"
#include "app/desktop/schedule/schedule_form.h"
#include "app/desktop/schedule/task_wizard.h"
#include "app/desktop/script/script_step_form.h"
#include "app/desktop/script/scripting_list_window.h"
#include "app/desktop/todo/view_todo_window.h"
#include "app/desktop/widgets/calendar_window.h"
#include "reports/report_pages.h"
#include "reports/report_run.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// `text` as `control` draws it: in its font and text colour on its
// background, cut down to the pixels that differ from the background.
QImage textAsDrawn(const QWidget* control, const QString& text, qreal pixelRatio) {
    const QFontMetrics metrics(control->font());
    // Two spare pixels on each side keep anti-aliased edges inside the image.
    const QRect bounds = metrics.boundingRect(text).adjusted(-2, -2, 2, 2);
    const QColor background = control->palette().color(control->backgroundRole());
    // The buffer is in device pixels; setting its ratio lets the painter keep working in logical
    // units, as the window grab does.
    QImage image(bounds.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(control->font());
    painter.setPen(control->palette().color(control->foregroundRole()));
    // The bounding box starts above the baseline at a negative top, so shifting by -top puts the
    // baseline inside the image.
    painter.drawText(-bounds.left(), -bounds.top(), text);
    painter.end();
    // Grows to the union of all changed pixels, in device-pixel coordinates; an exact colour match
    // is enough here because background and text came from the same painter.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background.rgb()) ink |= QRect(x, y, 1, 1);
        }
    }
    return image.copy(ink);
}

bool closeTo(QRgb a, QRgb b) {
    // Alpha is not compared. Red 200 against 220 differs by 20, so those two still match.
    constexpr int kTolerance = 24;  // anti-aliasing may differ by a shade
    return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// Whether `part` appears anywhere in `whole`, pixel for pixel.
bool contains(const QImage& whole, const QImage& part) {
    // A null pattern, which is what text that draws no ink gives, never counts as found.
    if (part.isNull() || part.width() > whole.width() || part.height() > whole.height()) {
        return false;
    }
    // Tries every offset where the pattern fits whole, and stops checking an offset at its first
    // mismatched pixel.
    for (int top = 0; top + part.height() <= whole.height(); ++top) {
        for (int left = 0; left + part.width() <= whole.width(); ++left) {
            bool same = true;
            for (int y = 0; y < part.height() && same; ++y) {
                for (int x = 0; x < part.width() && same; ++x) {
                    same = closeTo(whole.pixel(left + x, top + y), part.pixel(x, y));
                }
            }
            if (same) return true;
        }
    }
    return false;
}

// The window as drawn, at its designed size and showing `text` as
// `control` draws it; saved when a directory is asked for.
void render(QWidget* window, const char* file, QSize designed, const QWidget* control,
            const QString& text) {
    // A missing window or control ends only this helper; the calling test goes on.
    ASSERT_NE(window, nullptr);
    ASSERT_NE(control, nullptr) << file;
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The grab is sized in device pixels, so the designed logical size is scaled: 420x260 at ratio
    // 2 must be 840x520.
    EXPECT_EQ(image.size(), designed * image.devicePixelRatio()) << file;
    // The text is drawn at the grab's own ratio, so its pixels can line up with the window's.
    EXPECT_TRUE(contains(image, textAsDrawn(control, text, image.devicePixelRatio())))
        << file << " does not show \"" << text.toStdString() << "\"";
    if (const char* dir = std::getenv("CHRONOLY_SCREENSHOTS")) {
        // The file name is added to the directory after "/".
        const QString path = QString::fromLocal8Bit(dir) + "/" + file;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

// The label showing `text` in `window`.
const QLabel* label(const QWidget* window, const QString& text) {
    // The first label whose text matches exactly; null when there is none or no window.
    if (window == nullptr) return nullptr;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (l->text() == text) return l;
    }
    return nullptr;
}

// Where a widget draws its text: the viewport of a scrolling one.
const QWidget* textArea(const QWidget* window, const char* name) {
    const auto* control = window ? window->findChild<QWidget*>(name) : nullptr;
    // A scrolling widget paints its text on its viewport, so the font, colours and background come
    // from there.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(control)) {
        return area->viewport();
    }
    return control;
}

// A window laid out to its contents is as large as they need.
QSize laidOut(const QWidget* window) { return window ? window->sizeHint() : QSize(); }

class ScreenshotTest : public WindowTest {};

// The browser's "Run Now" is not pressed here.
class NoMessageWindows final : public MessageWindows {
public:
    // Reports that no message window is open and ignores requests to open one.
    int openCount() const override { return 0; }
    void open(const std::string&) override {}
};
class NoLauncher final : public ProgramLauncher {
public:
    // Starts nothing and always returns 33.
    Task<int> runTaskProgram(std::int32_t, std::string, std::string) override { co_return 33; }
};

TEST_F(ScreenshotTest, SetupWindow) {
    Settings settings;
    settings.historyExpires = 30;
    QCoro::Task<void> running = runSetup(nullptr, store, settings, nullptr);
    // Lets the coroutine show the window before it is looked up.
    settle();
    QWidget* window = shownWindow("setupWindow");
    render(window, "setup.png", laidOut(window), label(window, "Removed Completed Tasks After:"),
           "Removed Completed Tasks After:");
    // Closing and settling let the setup coroutine finish before the test ends.
    if (window) window->close();
    settle();
}

TEST_F(ScreenshotTest, MessageWindow) {
    MessageWindowManager windows(store);
    // Only the first of the two lines is looked for in the message text.
    windows.open("Quarterly VAT return is due on Friday.\nThe figures are in the shared folder.");
    settle();
    QWidget* window = shownWindow("messageWindow");
    render(window, "message-window.png", QSize(420, 260), textArea(window, "messageText"),
           "Quarterly VAT return is due on Friday.");
}

TEST_F(ScreenshotTest, Calendar) {
    // The fit-task calendar is given a task due on Mondays and Fridays and opens on the given
    // date.
    SettableClock clock{Moment{dayCountOf(2026, 4, 15), timeValueOf(9, 0, 0, 0)}};
    Record task(scheduleTable());
    task.setText(sch::ScheduleType, "Day of Week");
    task.setFlag(sch::Monday, true);
    task.setFlag(sch::Friday, true);
    QCoro::Task<DayCount> running = calendar(nullptr, dayCountOf(2026, 4, 17), "Next Date",
                                             CalendarMode::FitTask, &task, clock);
    settle();
    QWidget* window = shownWindow("calendarWindow");
    render(window, "calendar.png", laidOut(window), label(window, "Month:"), "Month:");
    if (window) window->close();
    settle();
}

// A script that waits for an editor, types a greeting, saves over D-Bus
// and closes the editor.
class ScriptScreenshotTest : public ScreenshotTest {
protected:
    void SetUp() override {
        // The step table is opened after the base setup and released before the base teardown.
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
            // All four steps belong to script 7, with sequence numbers 1 to 4 in the order listed.
            step.setNumber(scr::Id, 7);
            step.setNumber(scr::Sequence, sequence++);
            step.setText(scr::Action, s.action);
            // The "Close Program" step gets an empty Keystrokes text.
            step.setText(s.field, s.text);
            // The Wait step also waits 5 seconds, and the DDE step sends "save".
            if (std::string(s.action) == "Wait") step.setNumber(scr::SecondsToWait, 5);
            if (std::string(s.action).starts_with("DDE")) step.setText(scr::DdeCommand, "save");
            ASSERT_TRUE(store.scripting().add(step));
            // After the second step is added, `sequence` has moved from 2 to 3, so keystrokes_
            // holds the "Send Keystrokes" step.
            if (sequence == 3) keystrokes_ = step;
        }
    }
    void TearDown() override {
        store.releaseTable(store.scripting());
        ScreenshotTest::TearDown();
    }
    // An empty scripting record until SetUp replaces it.
    Record keystrokes_{scriptingTable()};
};

TEST_F(ScriptScreenshotTest, StepList) {
    QCoro::Task<void> running = runAddScripting(nullptr, store, 7, nullptr);
    settle();
    QWidget* window = shownWindow("addScripting");
    // Finding "Close Program" shows that the list draws the last of the four steps.
    render(window, "scripting.png", QSize(560, 320), textArea(window, "stepList"), "Close Program");
    if (window) window->close();
    settle();
}

TEST_F(ScriptScreenshotTest, StepForm) {
    // Opens the saved keystrokes step for a change, which is why SetUp kept it.
    QCoro::Task<RecordFormResult> running =
        runUpdateScripting(nullptr, store, FormRequest::Change, keystrokes_, nullptr);
    settle();
    QWidget* window = shownWindow("updateScripting");
    render(window, "script-step.png", laidOut(window), textArea(window, "keystrokes"),
           "Dear all,[EnterKey][EnterKey]");
    if (window) window->close();
    settle();
}

// A weekly task on the schedule form's "&When" tab, and the generic
// wizard's first page.
class ScheduleScreenshotTest : public ScreenshotTest {
protected:
    void SetUp() override {
        ScreenshotTest::SetUp();
        for (Table* t : {&store.schedule(), &store.categories()}) {
            ASSERT_TRUE(runToCompletion(store.useTable(*t))->opened);
        }
        Record category(categoriesTable());
        category.setText(cat::Category, "Garden");
        ASSERT_TRUE(store.categories().add(category));
    }
    void TearDown() override {
        // Every top-level window is closed and settled before the tables are released, so none is
        // left open over a released table.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        settle();
        store.releaseTable(store.schedule());
        store.releaseTable(store.categories());
        ScreenshotTest::TearDown();
    }
    // The last member is left value-initialised, as in the task-window fixture.
    TaskWindowParts parts() { return {store, clock, sound, {}}; }

    SettableClock clock{Moment{dayCountOf(2026, 4, 15), timeValueOf(9, 0, 0, 0)}};
    // A real player, because these windows are only drawn and none of them plays a sound.
    QtSoundPlayer sound;
};

TEST_F(ScheduleScreenshotTest, ScheduleFormWhenTab) {
    Record task(scheduleTable());
    task.setNumber(sch::Id, 3);
    task.setText(sch::TaskType, "Both");
    task.setText(sch::Category, "Garden");
    task.setText(sch::Description, "Water the plants");
    // Day of Month on the first and third Saturday, with its next date stored as May 2, 2026.
    task.setText(sch::ScheduleType, "Day of Month");
    task.setFlag(sch::Every1st, true);
    task.setFlag(sch::Every3rd, true);
    task.setFlag(sch::Saturday, true);
    task.setNumber(sch::Date, dayCountOf(2026, 5, 2));
    task.setNumber(sch::Time, timeValueOf(8, 30, 0, 0));
    task.setNumber(sch::LastRunDate, dayCountOf(2026, 4, 18));
    task.setNumber(sch::LastRunTime, timeValueOf(8, 30, 0, 0));
    task.setNumber(sch::AdvanceWarnDate, dayCountOf(2026, 5, 1));
    task.setNumber(sch::AdvanceWarnTime, timeValueOf(18, 0, 0, 0));
    ASSERT_TRUE(store.schedule().add(task));
    QCoro::Task<FormResponse> running =
        runUpdateSchedule(nullptr, parts(), FormRequest::Change, task);
    settle();
    QWidget* window = shownWindow("updateSchedule");
    ASSERT_NE(window, nullptr);
    auto* tabs = window->findChild<QTabWidget*>("scheduleTabs");
    // Tab index 3 is the "&When" tab that this fixture is named for.
    tabs->setCurrentIndex(3);
    // Resized before settling, so the layout is redone at the designed size before the grab.
    window->resize(560, 420);
    settle();
    // The next-date entry has to show the stored date as "May 2, 2026".
    render(window, "schedule-form.png", QSize(560, 420), textArea(window, "nextDate"),
           "May 2, 2026");
}

TEST_F(ScheduleScreenshotTest, WizardFirstPage) {
    QCoro::Task<FormResponse> running = runAddWizard(nullptr, parts(), WizardKind::Task);
    settle();
    QWidget* window = shownWindow("addTaskWizard");
    ASSERT_NE(window, nullptr);
    // The wizard is drawn at 560x520 whatever size it opened at.
    window->resize(560, 520);
    settle();
    render(window, "wizard.png", QSize(560, 520), label(window, "What needs to be done?"),
           "What needs to be done?");
}

TEST_F(ScheduleScreenshotTest, ScheduleBrowserAndCategories) {
    Record category(categoriesTable());
    // These join "Garden" from SetUp, which gives three categories.
    for (const char* name : {"Home", "Work"}) {
        category.setText(cat::Category, name);
        ASSERT_TRUE(store.categories().add(category));
    }
    struct Row {
        const char* description;
        const char* category;
        const char* type;
        const char* schedule;
        int hour;
        int completed, skip, disabled;
    };
    const Row rows[] = {
        {"Water the plants", "Garden", "Display Message", "Day of Week", 8, 0, 0, 0},
        {"Back up the photos", "Home", "Run Program", "Day of Month", 9, 0, 1, 0},
        {"Send the weekly report", "Work", "Both", "Day of Week", 11, 0, 0, 1},
        {"Renew the car insurance", "Home", "Display Message", "Once", 14, 1, 0, 1},
        {"Clean the mail folders", "Work", "Run Program", "Custom", 17, 0, 0, 0},
    };
    std::int32_t id = 0;
    for (const Row& r : rows) {
        Record task(scheduleTable());
        task.setNumber(sch::Id, ++id);
        task.setText(sch::Description, r.description);
        task.setText(sch::Category, r.category);
        task.setText(sch::TaskType, r.type);
        task.setText(sch::ScheduleType, r.schedule);
        // Ids 1 to 5 fall due on today through today+4, each at its hour and half past.
        task.setNumber(sch::Date, clock.today() + id - 1);
        task.setNumber(sch::Time, timeValueOf(r.hour, 30, 0, 0));
        task.setNumber(sch::Completed, r.completed);
        task.setNumber(sch::SkipNextTime, r.skip);
        task.setNumber(sch::Disabled, r.disabled);
        ASSERT_TRUE(store.schedule().add(task));
    }
    NoMessageWindows messages;
    NoLauncher launcher;
    const BrowserParts browser{parts(), messages, launcher, {}, {}};
    QCoro::Task<void> schedule = runBrowseSchedule(browser, true);
    settle();
    QWidget* browserWindow = shownWindow("BROWSESCHEDULE$QUICKWINDOW");
    // The expected size is the window's own size, so only the grab's scale and the text are really
    // checked here.
    render(browserWindow, "view-schedule.png", browserWindow ? browserWindow->size() : QSize(),
           textArea(browserWindow, "list"), "Clean the mail folders");
    // Opened with the same parts while the schedule browser stays open.
    QCoro::Task<void> categories = runBrowseCategories(browser);
    settle();
    QWidget* categoryWindow = shownWindow("BROWSECATEGORIES$QUICKWINDOW");
    render(categoryWindow, "categories.png", categoryWindow ? categoryWindow->size() : QSize(),
           textArea(categoryWindow, "list"), "Work");
}

TEST_F(ScreenshotTest, ToDoList) {
    ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    // Seven items with priorities from 1 to 8, two of them already done.
    const std::tuple<const char*, int, bool> items[] = {
        {"Renew the car insurance", 1, false},  {"Book the dentist", 3, false},
        {"Order printer paper", 5, false},      {"Answer Anna about Easter", 5, false},
        {"Back up the photos", 8, false},       {"Pay the electricity bill", 2, true},
        {"Send the quarterly figures", 4, true}};
    for (const auto& [text, priority, done] : items) {
        Record item(todoTable());
        item.setText(tdo::Todo, text);
        item.setNumber(tdo::Priority, priority);
        item.setFlag(tdo::Done, done);
        ASSERT_TRUE(store.todo().add(item));
    }
    QCoro::Task<void> running = runViewToDo(store);
    settle();
    QWidget* window = shownWindow("VIEWTODO$QUICKWINDOW");
    // Its opening size, or wider where its buttons need it.
    render(window, "todo-list.png",
           window ? window->minimumSizeHint().expandedTo(QSize(460, 340)) : QSize(),
           textArea(window, "list"), "Book the dentist");
    if (window) window->close();
    settle();
    store.releaseTable(store.todo());
}

TEST_F(ScreenshotTest, ReportPreviewOfTheSchedule) {
    ASSERT_TRUE(runToCompletion(store.useTable(store.schedule()))->opened);
    const char* descriptions[] = {"Back up the project files", "Send the weekly report",
                                  "Water the plants",          "Check the server logs",
                                  "Review the budget sheet",   "Call the office about Friday"};
    std::int32_t id = 1;
    for (const char* description : descriptions) {
        Record task(scheduleTable());
        task.setNumber(sch::Id, id);
        // Odd ids show a message and even ids run a program; ids 3 and 6 are "Home" and the rest
        // "Work".
        task.setText(sch::TaskType, id % 2 ? "Display Message" : "Run Program");
        task.setText(sch::Category, id % 3 ? "Work" : "Home");
        task.setText(sch::Description, description);
        task.setText(sch::ScheduleType, "Day of Week");
        task.setFlag(sch::Monday, true);
        task.setFlag(sch::Thursday, id % 2 == 0);
        task.setFlag(sch::EveryLast, true);
        task.setFlag(sch::Warn, true);
        task.setNumber(sch::Every, 1);
        task.setText(sch::EveryType, "hour(s)");
        // Ids 1 to 6 fall on the days after December 14, 2026, at 9:30 to 14:30.
        task.setNumber(sch::Date, dayCountOf(2026, 12, 14) + id);
        task.setNumber(sch::Time, timeValueOf(8 + id, 30, 0, 0));
        task.setMemo("A reminder for the " + std::string(description) + ".", sch::MessageMemo);
        ASSERT_TRUE(store.schedule().add(task));
        ++id;
    }
    ReportRun run(store, scheduleByDateReport());
    run.start();
    // Ticks until reading stops, then finishes the run before its details are laid out.
    while (run.tick() == ReportRun::State::Reading) {
    }
    run.finish();
    const std::vector<QPicture> pages = layOutPages(run.definition(), run.details());
    // The six tasks take exactly two pages.
    ASSERT_EQ(pages.size(), 2u);
    ReportPreview preview(pages);
    preview.resize(900, 700);
    // On a 2-by-1 grid the status zone reads "Pages 1-2 of 2".
    preview.setGrid(2, 1);
    preview.show();
    settle();
    render(&preview, "report-preview.png", QSize(900, 700),
           preview.findChild<QLabel*>("statusZone1"), "Pages 1-2 of 2");
    // Released after the preview is drawn; the pages were already laid out from the run's details.
    store.releaseTable(store.schedule());
}

}  // namespace
}  // namespace chronoly
