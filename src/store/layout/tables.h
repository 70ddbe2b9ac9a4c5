#pragma once
// The program's six table declarations and the numbers of their fields and
// keys. Field numbers count every field in declaration order, groups
// included, from 0; key numbers count keys in declaration order from 0.

#include "store/layout/table_layout.h"

namespace chronoly {

const TableLayout& scheduleTable();   // SCH, used by the windows
const TableLayout& schedule1Table();  // SCH1, the scheduler engine's own declaration
const TableLayout& historyTable();
const TableLayout& categoriesTable();
const TableLayout& todoTable();
const TableLayout& scriptingTable();
const TableLayout& tagFileTable();

// All seven declarations, for lookups by name.
const std::vector<const TableLayout*>& allTableDeclarations();

namespace sch {
enum Field : int {
    Id,
    TaskType,
    Category,
    Description,
    Command,
    Path,
    ScheduleType,
    DayOfWeekGroup,
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Every,
    EveryOrdinal,
    Every1st,
    Every2nd,
    Every3rd,
    Every4th,
    EveryLast,
    EveryType,
    ScheduleDateAndTime,
    Date,
    Time,
    LastRunDate,
    LastRunTime,
    SkipNextTime,
    AlarmGroup,
    Alarm,
    AlarmFile,
    AdvancedWarning,
    AdvanceWarnDate,
    AdvanceWarnTime,
    AdvanceWarned,
    Warn,
    UserSkip,
    Disabled,
    Completed,
};
enum Key : int {
    KeyId,
    KeyDate,
    KeyCategory,
    KeyCategoryDate,
    KeyTaskName,
    KeyTaskType,
    KeyTaskDate,
    KeyDateEnabled,
    KeyAdvanced,
};
inline constexpr int MessageMemo = 0;
}  // namespace sch

namespace his {
enum Field : int {
    Id,
    TaskType,
    Category,
    Description,
    Command,
    Path,
    ScheduleType,
    DayOfWeekGroup,
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Every,
    EveryOrdinal,
    Every1st,
    Every2nd,
    Every3rd,
    Every4th,
    EveryLast,
    EveryType,
    ScheduleDateAndTime,
    Date,
    Time,
    LastRunDate,
    LastRunTime,
    SkipNextTime,
    AlarmGroup,
    Alarm,
    AlarmFile,
    AdvancedWarning,
    AdvanceWarnDate,
    AdvanceWarnTime,
    Warn,
    UserSkip,
    Disabled,
    Completed,
};
enum Key : int {
    KeyId,
    KeyDate,
    KeyCategory,
    KeyCategoryDate,
    KeyTaskName,
    KeyTaskType,
    KeyTaskDate
};
inline constexpr int MessageMemo = 0;
}  // namespace his

namespace cat {
enum Field : int { Category };
enum Key : int { KeyCategory };
}  // namespace cat

namespace tdo {
enum Field : int { Done, Priority, Todo };
enum Key : int { KeyDone, KeyPriority, KeyTodo };
}  // namespace tdo

namespace scr {
enum Field : int {
    Id,
    Sequence,
    Action,
    Keystrokes,
    SecondsToWait,
    WaitForWindow,
    FocusOnWindow,
    DdeType,
    DdeApplicationName,
    DdeApplicationTopic,
    DdeLinkItem,
    DdeCommand,
};
enum Key : int { KeyId };
}  // namespace scr

namespace tf {
enum Field : int { Usr, Tbl, Ptr, Val };
enum Key : int { PtrKey, ValKey };
}  // namespace tf

}  // namespace chronoly
