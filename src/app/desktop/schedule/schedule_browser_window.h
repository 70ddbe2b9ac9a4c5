#pragma once
// "View Schedule" (BrowseSchedule): the user's main view of the schedule.
// Four tabs choose what is listed: one day (captioned with the day, picked
// with "&Pick Day"), all by date, all of one category (picked with "&Pick
// Category"), and the tasks a search marked ("Selected", with "Search").
// Each row shows its status icon and, in the date, grey for a disabled
// task or blue for one that skips its next time. "&Add", "&Change" and
// "&Delete" go through the schedule form, which takes the shown day as a
// new task's date; "Reschedule" copies the task as a special event; "Run
// Now" performs it at once without moving its schedule.
//
// A window of its own beside the frame; several may be open at once.

#include <QCoroTask>
#include <optional>

#include "app/desktop/schedule/task_list_window.h"
#include "schedule/schedule_browser.h"

class QPushButton;
class QTabBar;

namespace chronoly {

// Shows "View Schedule" until the user closes it, with Categories and
// Schedule (and for the "Selected" tab the tag table) held open meanwhile;
// it opens on "All by Date" when `fullSchedule`, else on the day tab. The
// window, once shown, through `shown` (for the frame and tests).
QCoro::Task<void> runBrowseSchedule(BrowserParts parts, bool fullSchedule,
                                    std::function<void(QWidget*)> shown = {});

class ScheduleBrowserWindow final : public TaskListWindow {
    Q_OBJECT
public:
    ScheduleBrowserWindow(QWidget* parent, BrowserParts parts, ScheduleTab opening);

    void start() override;
    const ScheduleState& state() const { return state_; }
    QTabBar& tabs() { return *tabs_; }
    // The tab of each shown tab position.
    ScheduleTab tabAt(int index) const;
    void showTab(ScheduleTab tab);

    void addTask();
    void changeTask();
    void deleteTask();
    void reschedule();
    void runTaskNow();
    void pickDay();
    void pickCategory();
    void search();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The list read for the current tab, from its start.
    void rebuild();
    void tabChosen(int index);
    void setSelectedDay(DayCount day);
    void menuChosen(const std::string& item);
    Task<void> rescheduling();
    Task<void> runningNow();
    Task<void> pickingDay();
    Task<void> pickingCategory();
    Task<void> searching();

    ScheduleState state_;
    QTabBar* tabs_ = nullptr;
    std::vector<ScheduleTab> shownTabs_;
    QPushButton* pickDay_ = nullptr;
    QPushButton* pickCategory_ = nullptr;
    QPushButton* search_ = nullptr;
};

}  // namespace chronoly
