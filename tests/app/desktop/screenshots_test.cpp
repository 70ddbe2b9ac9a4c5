// Renders the Setup window, a message window, the calendar and the script
// windows as they look, each at its designed size and showing a known text
// where it belongs, and with CHRONOLY_SCREENSHOTS=DIR also writes them
// there as setup.png, message-window.png, calendar.png, scripting.png and
// script-step.png (for the documentation).

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <string>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/engine/message_window.h"
#include "app/desktop/engine/setup_window.h"
#include "app/desktop/script/script_step_form.h"
#include "app/desktop/script/scripting_list_window.h"
#include "app/desktop/widgets/calendar_window.h"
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

// `text` as `control` draws it: in its font and text colour on its
// background, cut down to the pixels that differ from the background.
QImage textAsDrawn(const QWidget* control, const QString& text, qreal pixelRatio) {
    const QFontMetrics metrics(control->font());
    const QRect bounds = metrics.boundingRect(text).adjusted(-2, -2, 2, 2);
    const QColor background = control->palette().color(control->backgroundRole());
    QImage image(bounds.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(control->font());
    painter.setPen(control->palette().color(control->foregroundRole()));
    painter.drawText(-bounds.left(), -bounds.top(), text);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background.rgb()) ink |= QRect(x, y, 1, 1);
        }
    }
    return image.copy(ink);
}

bool closeTo(QRgb a, QRgb b) {
    constexpr int kTolerance = 24;  // anti-aliasing may differ by a shade
    return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// Whether `part` appears anywhere in `whole`, pixel for pixel.
bool contains(const QImage& whole, const QImage& part) {
    if (part.isNull() || part.width() > whole.width() || part.height() > whole.height()) {
        return false;
    }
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
    ASSERT_NE(window, nullptr);
    ASSERT_NE(control, nullptr) << file;
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), designed * image.devicePixelRatio()) << file;
    EXPECT_TRUE(contains(image, textAsDrawn(control, text, image.devicePixelRatio())))
        << file << " does not show \"" << text.toStdString() << "\"";
    if (const char* dir = std::getenv("CHRONOLY_SCREENSHOTS")) {
        const QString path = QString::fromLocal8Bit(dir) + "/" + file;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

// The label showing `text` in `window`.
const QLabel* label(const QWidget* window, const QString& text) {
    if (window == nullptr) return nullptr;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (l->text() == text) return l;
    }
    return nullptr;
}

// Where a widget draws its text: the viewport of a scrolling one.
const QWidget* textArea(const QWidget* window, const char* name) {
    const auto* control = window ? window->findChild<QWidget*>(name) : nullptr;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(control)) {
        return area->viewport();
    }
    return control;
}

// A window laid out to its contents is as large as they need.
QSize laidOut(const QWidget* window) { return window ? window->sizeHint() : QSize(); }

class ScreenshotTest : public WindowTest {};

TEST_F(ScreenshotTest, SetupWindow) {
    Settings settings;
    settings.historyExpires = 30;
    QCoro::Task<void> running = runSetup(nullptr, store, settings, nullptr);
    settle();
    QWidget* window = shownWindow("setupWindow");
    render(window, "setup.png", laidOut(window), label(window, "Removed Completed Tasks After:"),
           "Removed Completed Tasks After:");
    if (window) window->close();
    settle();
}

TEST_F(ScreenshotTest, MessageWindow) {
    MessageWindowManager windows(store);
    windows.open("Quarterly VAT return is due on Friday.\nThe figures are in the shared folder.");
    settle();
    QWidget* window = shownWindow("messageWindow");
    render(window, "message-window.png", QSize(420, 260), textArea(window, "messageText"),
           "Quarterly VAT return is due on Friday.");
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
    render(window, "calendar.png", laidOut(window), label(window, "Month:"), "Month:");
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
    render(window, "scripting.png", QSize(560, 320), textArea(window, "stepList"), "Close Program");
    if (window) window->close();
    settle();
}

TEST_F(ScriptScreenshotTest, StepForm) {
    QCoro::Task<StepFormResult> running =
        runUpdateScripting(nullptr, store, FormRequest::Change, keystrokes_, nullptr);
    settle();
    QWidget* window = shownWindow("updateScripting");
    render(window, "script-step.png", laidOut(window), textArea(window, "keystrokes"),
           "Dear all,[EnterKey][EnterKey]");
    if (window) window->close();
    settle();
}

}  // namespace
}  // namespace chronoly
