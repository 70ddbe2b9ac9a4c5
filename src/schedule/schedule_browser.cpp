/*
 * Supplies the schedule browsers' rules as plain functions: each row's status icon and date
 * colour, the column lists, the tab captions, and the key, filter and range each tab reads.
 * scheduleOrder dispatches on the tab in ScheduleState and hands the category tab to
 * categoryOrder. newScheduleTask gives the record an add starts from, and selectedTasks builds the
 * view over marked tasks.
 */
#include "schedule/schedule_browser.h"

#include "runtime/picture.h"
#include "runtime/text.h"
#include "store/layout/tables.h"

namespace chronoly {

ScheduleIcon scheduleIcon(const Record& task) {
    // The order decides ties: a completed task that is also disabled shows the done icon.
    if (task.flag(sch::Completed)) return kDoneTaskIcon;
    if (task.flag(sch::SkipNextTime)) return kSkipTaskIcon;
    if (task.number(sch::Disabled) != 0) return kDisabledTaskIcon;
    return kNotDoneTaskIcon;
}

std::optional<Rgb> scheduleDateColour(const Record& task) {
    // Here disabled wins over skip, the opposite of the icon's order.
    if (task.flag(sch::Disabled)) return kDisabledDateColour;
    if (task.flag(sch::SkipNextTime)) return kSkipDateColour;
    return std::nullopt;
}

ListColumns scheduleColumns() {
    // The status column shows no text; the icon callback below gives the icon number instead.
    ListColumn icon{"", 3, ColumnAlign::Left, [](const Record&) { return std::string(); }, {}, {}};
    icon.icon = [](const Record& r) { return static_cast<int>(scheduleIcon(r)); };
    ListColumn date = fieldColumn("Date", sch::Date, "@d3", 15);
    date.colour = scheduleDateColour;
    return {icon,
            date,
            fieldColumn("Time", sch::Time, "@t3", 9),
            fieldColumn("Category", sch::Category, "@s20", 15),
            fieldColumn("Description", sch::Description, "@s40", 24),
            fieldColumn("Task Type", sch::TaskType, "@s20", 15),
            fieldColumn("Schedule Type", sch::ScheduleType, "@s20", 15)};
}

ListColumns categoryScheduleColumns() {
    return {fieldColumn("Description", sch::Description, "@s40", 24),
            fieldColumn("Date", sch::Date, "@d3", 15), fieldColumn("Time", sch::Time, "@t3", 9),
            fieldColumn("Task Type", sch::TaskType, "@s20", 15),
            fieldColumn("Schedule Type", sch::ScheduleType, "@s20", 15)};
}

std::string scheduleTabCaption(ScheduleTab tab, DayCount selectedDay) {
    switch (tab) {
        case ScheduleTab::Day:
            // The Day tab's caption is selectedDay formatted through the @d3 picture.
            return formatDate(*Picture::fromToken("@d3"), selectedDay);
        case ScheduleTab::AllByDate:
            return "All by Date";
        case ScheduleTab::AllByCategory:
            return "All by Category";
        case ScheduleTab::Selected:
            return "Selected";
    }
    // A value outside the enum gives an empty caption.
    return {};
}

ScheduleTab openingTab(bool fullSchedule) {
    return fullSchedule ? ScheduleTab::AllByDate : ScheduleTab::Day;
}

ViewOrder categoryOrder(const std::string& category) {
    // The range record carries the category as the key value to start from, so reading stays
    // within that part of SCH:KEYCATEGORY.
    Record range(scheduleTable());
    range.setText(sch::Category, category);
    return {sch::KeyCategory,
            [wanted = upperCase(trimRight(category))](const Record& task) {
                return upperCase(task.text(sch::Category)) == wanted;
            },
            std::move(range)};
}

ViewOrder scheduleOrder(const ScheduleState& state, MarkedTest marked) {
    switch (state.tab) {
        case ScheduleTab::Day: {
            Record range(scheduleTable());
            // The read starts at the selected day on SCH:KEYDATE, and the filter keeps only that
            // exact date.
            range.setNumber(sch::Date, state.selectedDay);
            return {sch::KeyDate,
                    [day = state.selectedDay](const Record& task) {
                        return task.number(sch::Date) == day;
                    },
                    std::move(range)};
        }
        case ScheduleTab::AllByDate:
            // With no filter and no range, the whole table is read in date order.
            return {sch::KeyDate, {}};
        case ScheduleTab::AllByCategory:
            return categoryOrder(state.category);
        case ScheduleTab::Selected:
            // Without a marked test, the Selected tab shows nothing rather than every task.
            if (!marked) return {sch::KeyDate, [](const Record&) { return false; }};
            return {sch::KeyDate, std::move(marked)};
    }
    return {sch::KeyDate, {}};
}

Record newScheduleTask(const ScheduleState& state) {
    Record task(scheduleTable());
    // On the other tabs the record stays cleared; the date is not set here.
    if (state.tab == ScheduleTab::AllByCategory) task.setText(sch::Category, state.category);
    return task;
}

std::unique_ptr<MarkedView> selectedTasks(Table& schedule, Marks marks) {
    return std::make_unique<MarkedView>(schedule, sch::KeyDate, std::move(marks));
}

}  // namespace chronoly
