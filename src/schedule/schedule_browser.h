#pragma once
// The rules of the two schedule browsers, "View Schedule" (BrowseSchedule)
// and "Browse Schedule by Category" (BrowseSCH:KeyCategory): their columns,
// each row's status icon and date colour, the four tabs of the first with
// their keys and filters, the day the browser shows (which the schedule
// form takes as a new task's date) and the task a new "&Add" starts from.
// The windows in app/desktop/schedule/ show these and add nothing of their
// own.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lists/keyed_view.h"
#include "lists/list_columns.h"
#include "lists/marked_view.h"
#include "runtime/date_time.h"
#include "store/layout/record.h"

namespace chronoly {

inline constexpr const char* kBrowseScheduleSection = "BrowseSchedule";
inline constexpr const char* kBrowseCategoryScheduleSection = "BrowseSCH:KeyCategory";
// The window's menu; a right click on a row offers it too.
inline constexpr const char* kSchedulePopupMenu = "&Add|&Change|&Delete|-|&Reschedule|Run &Now";
// The list's own menu, also in the category browsers.
inline constexpr const char* kListPopupMenu = "&Add|&Change|&Delete";

// Icon numbers of the status column.
enum ScheduleIcon : int { kDoneTaskIcon = 1, kSkipTaskIcon, kDisabledTaskIcon, kNotDoneTaskIcon };

// The first rule that applies: completed, then skip next time, then
// disabled, else not done.
ScheduleIcon scheduleIcon(const Record& task);

inline constexpr Rgb kDisabledDateColour{128, 128, 128};
inline constexpr Rgb kSkipDateColour{0, 0, 255};
// Grey for a disabled task, else blue for one that skips its next time,
// else none (the list's own colours).
std::optional<Rgb> scheduleDateColour(const Record& task);

// Status icon, "Date" (@d3), "Time" (@t3), "Category", "Description",
// "Task Type", "Schedule Type".
ListColumns scheduleColumns();
// "Description", "Date", "Time", "Task Type", "Schedule Type".
ListColumns categoryScheduleColumns();

enum class ScheduleTab { Day, AllByDate, AllByCategory, Selected };
inline constexpr std::array<ScheduleTab, 4> kScheduleTabs = {
    ScheduleTab::Day, ScheduleTab::AllByDate, ScheduleTab::AllByCategory, ScheduleTab::Selected};

// "Day Schedule" is shown as the day in @d3 instead.
std::string scheduleTabCaption(ScheduleTab tab, DayCount selectedDay);
// "All by Date" when the full schedule is asked for, else "Day Schedule".
ScheduleTab openingTab(bool fullSchedule);

// True when the task is marked by a search (the "Selected" tab).
using MarkedTest = std::function<bool(const Record&)>;

// What the browser shows and how it is read.
struct ScheduleState {
    DayCount selectedDay = 0;
    std::string category;  // the picked one
    ScheduleTab tab = ScheduleTab::Day;
};

// The key and filter of the tab: "Day Schedule" the tasks whose next date
// is the selected day, "All by Category" the picked category's tasks in any
// letter case, "Selected" the marked tasks (none while nothing can mark).
// The first two keep to their day's or category's range of the key, so
// that they read only those tasks however large the schedule.
ViewOrder scheduleOrder(const ScheduleState& state, MarkedTest marked = {});
// The tasks of `category`, in any letter case, in SCH:KEYCATEGORY order.
ViewOrder categoryOrder(const std::string& category);

// The task "&Add" starts from: cleared, and on "All by Category" in the
// picked category. A category browser passes its category with that tab.
// Its next date is the selected day, which the browser hands to the form.
Record newScheduleTask(const ScheduleState& state);

// What the "Selected" tab reads when the marked tasks can be walked: those
// tasks in SCH:KEYDATE order, fetched one by one while they are few, else
// read through the key as scheduleOrder's filter does.
std::unique_ptr<MarkedView> selectedTasks(Table& schedule, Marks marks);

}  // namespace chronoly
