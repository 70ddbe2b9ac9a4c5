/*
 * Tests the calendar picker. The picker runs as a coroutine through pickInto, which stores the day
 * it returns in the fixture's result; the fixture then finds the visible calendarWindow and works
 * its day cells day0 to day(kCalendarCells - 1), its month and year entries and its navigation
 * buttons. A settable clock fixed at 10:00 on kToday decides what counts as today. Every case
 * closes the window and resets result, so the next open starts unfinished.
 */
#include "app/desktop/widgets/calendar_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <set>

#include "app/desktop/widgets/number_entry.h"
#include "app/desktop/desktop_test_support.h"
#include "runtime/ini_file.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// The fixture's clock stands on this day, so both a start date of 0 and the earlier-than-today
// question go by it.
const DayCount kToday = dayCountOf(2026, 4, 15);  // a Wednesday

// result is set only when the window ends, by a pick or by Close. The clock is passed by pointer
// and dereferenced when calendar() is called.
QCoro::Task<void> pickInto(std::optional<DayCount>* result, DayCount date, QString caption,
                           CalendarMode mode, const Record* task, const Clock* clock) {
    *result = co_await calendar(nullptr, date, caption, mode, task, *clock);
}

// days is a mask starting on Sunday, where 'x' marks a day the task runs; for example ".x...x."
// sets Monday and Friday. The string must hold at least seven characters, and the code relies on
// the seven weekday flags following sch::Sunday in order.
Record dayOfWeekTask(const std::string& days) {
    Record r(scheduleTable());
    r.setText(sch::ScheduleType, "Day of Week");
    for (int i = 0; i < 7; ++i)
        r.setFlag(sch::Sunday + i, days[static_cast<std::size_t>(i)] == 'x');
    return r;
}

class CalendarWindowTest : public WindowTest {
protected:
    // Keeps the task in running_ and settles. The loop keeps the last matching visible window, not
    // the first.
    void open(DayCount date, CalendarMode mode = CalendarMode::None, const Record* task = nullptr,
              QString caption = "") {
        running_ = pickInto(&result, date, caption, mode, task, &clock);
        settle();
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "calendarWindow" && w->isVisible())
                window = qobject_cast<CalendarWindow*>(w);
        }
        ASSERT_NE(window, nullptr);
    }
    // The entry tests need the window active so that focus and key clicks reach the entries; the
    // wait gives up after 2000 ms.
    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 2000));
    }
    // The button showing `day` of the month shown.
    QPushButton* day(int d) {
        // Cells outside the shown month are hidden (shownDays equals the month's length), so the
        // text match finds the day of the shown month.
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->objectName().startsWith("day") && !b->isHidden() &&
                b->text() == QString::number(d))
                return b;
        }
        ADD_FAILURE() << "no button for day " << d;
        return nullptr;
    }
    // Collects the day numbers of cells that are both visible and enabled.
    std::set<int> pickableDays() {
        std::set<int> days;
        for (int cell = 0; cell < kCalendarCells; ++cell) {
            auto* b = window->findChild<QPushButton*>(QString("day%1").arg(cell));
            if (!b->isHidden() && b->isEnabled()) days.insert(b->text().toInt());
        }
        return days;
    }
    // Counts visible cells; for example, February 2024 gives 29.
    int shownDays() {
        int shown = 0;
        for (int cell = 0; cell < kCalendarCells; ++cell) {
            shown += !window->findChild<QPushButton*>(QString("day%1").arg(cell))->isHidden();
        }
        return shown;
    }
    // Settles after the click so the window has handled it before the test checks anything.
    void press(const char* name) {
        window->findChild<QPushButton*>(name)->click();
        settle();
    }
    NumberEntry* entry(const char* name) { return window->findChild<NumberEntry*>(name); }
    // Selecting everything first makes the typed text replace what the entry held.
    void type(NumberEntry* e, const char* text) {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    bool finished() const { return result.has_value(); }

    SettableClock clock{Moment{kToday, timeValueOf(10, 0, 0, 0)}};
    CalendarWindow* window = nullptr;
    std::optional<DayCount> result;

private:
    QCoro::Task<void> running_;
};

// A date of 0 opens on today's month with day 15 focused. The caption is trimmed to make the
// title, and a blank caption gives "Select Date". The window is window-modal, and Close returns
// the incoming date unchanged, 0 included.
TEST_F(CalendarWindowTest, OpensOnTheStartMonthWithItsDayFocusedAndCloseReturnsTheIncomingDate) {
    struct Case {
        const char* name;
        DayCount date;
        QString caption;
        QString title;
        ShownMonth shown;
        int focusedDay;
    };
    const Case cases[] = {
        {"0 starts from today", 0, "", "Select Date", {4, 2026}, 15},
        {"a date starts from its month",
         dayCountOf(2025, 2, 3),
         "Next Date   ",
         "Next Date",
         {2, 2025},
         3},
        {"a blank caption", dayCountOf(2024, 2, 29), "   ", "Select Date", {2, 2024}, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.date, CalendarMode::None, nullptr, c.caption);
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(window->shownMonth(), c.shown);
        EXPECT_EQ(entry("monthEntry")->text(), QString::number(c.shown.month));
        EXPECT_EQ(entry("yearEntry")->text(), QString::number(c.shown.year));
        EXPECT_EQ(window->focusWidget(), day(c.focusedDay));
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        press("closeButton");
        ASSERT_TRUE(finished());
        EXPECT_EQ(*result, c.date);
        result.reset();
    }
}

// Labels with exactly three characters are taken as the weekday headers, which run from Sunday.
// The cell index therefore gives the weekday: the 1st in cell 4 falls on Thursday. One year on,
// February 2025 starts in cell 6 with 28 days shown.
TEST_F(CalendarWindowTest, ShowsTheMonthUnderItsWeekdays) {
    open(dayCountOf(2024, 2, 10));
    QStringList headers;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->text().size() == 3) headers << l->text();
    }
    EXPECT_EQ(headers, QStringList({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_EQ(shownDays(), 29);
    EXPECT_EQ(window->findChild<QPushButton*>("day4")->text(), "1");  // 1 February 2024, a Thursday
    press("nextYear");
    EXPECT_EQ(shownDays(), 28);
    EXPECT_EQ(window->findChild<QPushButton*>("day6")->text(), "1");  // a Saturday
    press("closeButton");
}

// In FitTask mode with a task, only the task's weekdays are enabled. April 2026 starts on a
// Wednesday, so its Fridays are 3, 10, 17, 24 and its Mondays 6, 13, 20, 27. May starts on a
// Friday, giving 1, 4, 8 and so on. With None mode or no task, every day can be picked.
TEST_F(CalendarWindowTest, OnlyTheDaysFittingTheTaskCanBePicked) {
    const Record mondayAndFriday = dayOfWeekTask(".x...x.");
    struct Case {
        const char* name;
        CalendarMode mode;
        const Record* task;
        std::set<int> april;
        std::set<int> may;
    };
    std::set<int> allApril, allMay;
    for (int d = 1; d <= 30; ++d) allApril.insert(d);
    for (int d = 1; d <= 31; ++d) allMay.insert(d);
    const Case cases[] = {
        {"Monday and Friday",
         CalendarMode::FitTask,
         &mondayAndFriday,
         {3, 6, 10, 13, 17, 20, 24, 27},
         {1, 4, 8, 11, 15, 18, 22, 25, 29}},
        {"the None mode", CalendarMode::None, &mondayAndFriday, allApril, allMay},
        {"no task given", CalendarMode::FitTask, nullptr, allApril, allMay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kToday, c.mode, c.task);
        EXPECT_EQ(pickableDays(), c.april);
        press("nextMonth");
        EXPECT_EQ(pickableDays(), c.may);
        press("closeButton");
        result.reset();
    }
}

// Today is 15 April and the window opens on 20 April. Picking the 16th ends at once with no box.
// Picking the 14th asks a yes/no warning with No as the default. No keeps the window open, Yes
// returns the 14th, and No followed by Close returns the incoming 20 April.
TEST_F(CalendarWindowTest, PickingADayReturnsItAndADayBeforeTodayAsksFirst) {
    open(dayCountOf(2026, 4, 20));
    day(16)->click();  // tomorrow: no question
    settle();
    EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty());
    ASSERT_TRUE(finished());
    EXPECT_EQ(*result, dayCountOf(2026, 4, 16));
    result.reset();

    open(dayCountOf(2026, 4, 20));
    day(14)->click();  // yesterday
    QMessageBox* question = openBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), "Confirm");
    EXPECT_EQ(question->text(),
              "You have selected a date earlier than today.  Do you wish to use this date?");
    EXPECT_EQ(question->icon(), QMessageBox::Warning);
    EXPECT_EQ(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
    answer(question, QMessageBox::No);
    EXPECT_FALSE(finished());
    EXPECT_TRUE(window->isVisible());

    day(14)->click();
    answer(openBox(), QMessageBox::Yes);
    ASSERT_TRUE(finished());
    EXPECT_EQ(*result, dayCountOf(2026, 4, 14));
    result.reset();

    open(dayCountOf(2026, 4, 20));
    day(14)->click();
    answer(openBox(), QMessageBox::No);
    press("closeButton");
    ASSERT_TRUE(finished());
    EXPECT_EQ(*result, dayCountOf(2026, 4, 20));
}

// Month and year steps wrap between 1801 and 2099 in both directions. An ordinary step back from
// January gives December of the year before.
TEST_F(CalendarWindowTest, MonthAndYearButtonsWrapRoundTheCalendarYears) {
    struct Case {
        const char* name;
        DayCount start;
        const char* button;
        ShownMonth shown;
    };
    const Case cases[] = {
        {"next month from December 2099", dayCountOf(2099, 12, 10), "nextMonth", {1, 1801}},
        {"previous month from January 1801", dayCountOf(1801, 1, 10), "previousMonth", {12, 2099}},
        {"next year from 2099", dayCountOf(2099, 6, 10), "nextYear", {6, 1801}},
        {"previous year from 1801", dayCountOf(1801, 6, 10), "previousYear", {6, 2099}},
        {"previous month from January", dayCountOf(2026, 1, 10), "previousMonth", {12, 2025}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.start);
        press(c.button);
        EXPECT_EQ(window->shownMonth(), c.shown);
        EXPECT_EQ(entry("monthEntry")->text().toInt(), c.shown.month);
        EXPECT_EQ(entry("yearEntry")->text().toInt(), c.shown.year);
        press("closeButton");
        result.reset();
    }
}

// Return in an entry with a month outside 1 to 12, or a year outside 1801 to 2099, shows an
// information box. Once the box is answered, focus is back in the entry and the shown month is
// still April 2026.
TEST_F(CalendarWindowTest, EntriesOutOfRangeAreRefusedAndTakeTheFocusBack) {
    struct Case {
        const char* name;
        const char* entry;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"month 13", "monthEntry", "13", "Month should be between 1 to 12"},
        {"month 0", "monthEntry", "0", "Month should be between 1 to 12"},
        {"year 2100", "yearEntry", "2100", "Year should be between 1801 to 2099"},
        {"year 1800", "yearEntry", "1800", "Year should be between 1801 to 2099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kToday);
        activate();
        NumberEntry* e = entry(c.entry);
        e->setFocus();
        type(e, c.typed);
        QTest::keyClick(e, Qt::Key_Return);
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.message);
        EXPECT_EQ(box->windowTitle(), "Error Message");
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        answer(box, QMessageBox::Ok);
        EXPECT_EQ(window->focusWidget(), e);
        EXPECT_EQ(window->shownMonth(), (ShownMonth{4, 2026}));
        press("closeButton");
        result.reset();
    }
}

// Tab or Return accepts an entry that is in range; July 1999 then shows 31 days. Return does not
// close the window.
TEST_F(CalendarWindowTest, EntriesInRangeShowTheirMonth) {
    open(kToday);
    activate();
    NumberEntry* month = entry("monthEntry");
    NumberEntry* year = entry("yearEntry");
    month->setFocus();
    type(month, "7");
    QTest::keyClick(month, Qt::Key_Tab);  // leaving the entry accepts it too
    settle();
    EXPECT_EQ(window->shownMonth(), (ShownMonth{7, 2026}));
    year->setFocus();
    type(year, "1999");
    QTest::keyClick(year, Qt::Key_Return);
    settle();
    EXPECT_EQ(window->shownMonth(), (ShownMonth{7, 1999}));
    EXPECT_FALSE(finished()) << "Enter in an entry does not close the window";
    EXPECT_EQ(shownDays(), 31);
    press("closeButton");
}

// A non-digit makes the entry emit refused once on Tab, with no message box; it keeps focus and
// the month stays put. The entry holds at most four characters, so typing "123456" leaves "1234".
TEST_F(CalendarWindowTest, AnEntryThatDoesNotFitItsPictureBeepsAndKeepsTheFocus) {
    open(kToday);
    activate();
    NumberEntry* year = entry("yearEntry");
    QSignalSpy beeps(year, &NumberEntry::refused);
    year->setFocus();
    type(year, "19x5");
    QTest::keyClick(year, Qt::Key_Tab);
    settle();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), year);
    EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty());
    EXPECT_EQ(window->shownMonth(), (ShownMonth{4, 2026}));
    type(year, "123456");
    EXPECT_EQ(year->text(), "1234") << "no more characters than the picture holds";
    press("closeButton");
}

// XPosit and YPosit in the [Calendar] section of the ini place the window. Closing writes the
// moved position back to the same section of RX40.INI.
TEST_F(CalendarWindowTest, PlacementIsRestoredAndSavedInItsSection) {
    writeIni("[Calendar]\nXPosit=140\nYPosit=90\n");
    open(kToday);
    EXPECT_EQ(window->geometry().topLeft(), QPoint(140, 90));
    window->setGeometry(QRect(QPoint(30, 40), window->size()));
    press("closeButton");
    EXPECT_EQ(readIniNumber("RX40.INI", "Calendar", "XPosit"), 30);
    EXPECT_EQ(readIniNumber("RX40.INI", "Calendar", "YPosit"), 40);
}

}  // namespace
}  // namespace chronoly
