#pragma once
// Which of a task's controls are shown, hidden or enabled, decided by its
// task type, schedule type and alarm switch. The schedule form, the task
// wizards, the special event wizard and the search window lay out the same
// fields and call these rules whenever the deciding choice changes; the
// windows only show what the rules say.

#include <optional>
#include <string_view>

#include "runtime/date_time.h"
#include "store/layout/record.h"

namespace chronoly {

// The stored texts of the choices, in the order they are offered.
inline constexpr std::string_view kTaskTypes[] = {"Run Program", "Display Message", "Both", "None"};
inline constexpr std::string_view kScheduleTypes[] = {"Once",    "Day of Week", "Day of Month",
                                                      "Monthly", "Yearly",      "Custom"};
inline constexpr std::string_view kEveryTypes[] = {"minute(s)", "hour(s)",  "day(s)",
                                                   "week(s)",   "month(s)", "year(s)"};

inline constexpr std::string_view kRunProgram = kTaskTypes[0];
inline constexpr std::string_view kDisplayMessage = kTaskTypes[1];
inline constexpr std::string_view kBothTypes = kTaskTypes[2];
inline constexpr std::string_view kNoTaskType = kTaskTypes[3];

// A task of type "None" does nothing but wait for its day; its time is the
// last moment of that day (23:59:54.99).
inline constexpr TimeValue kNoneTaskTime = 8639500;

struct TaskTypeView {
    // The time prompt and its entry.
    bool time = true;
    // The command, its "&Browse", the start folder and the "&Command" tab.
    bool command = true;
    // The message text and the "&Message" tab.
    bool message = true;
    friend bool operator==(const TaskTypeView&, const TaskTypeView&) = default;
};

// nullopt for a type the rule does not know: the controls stay as they are.
std::optional<TaskTypeView> taskTypeView(std::string_view taskType);

// Applies the rule to `task`: its one effect on the record is the time of a
// "None" task. Choosing another type later keeps that time.
std::optional<TaskTypeView> applyTaskType(Record& task);

struct ScheduleTypeView {
    // "1st" .. "Last".
    bool ordinals = false;
    // "Sunday" .. "Saturday".
    bool weekdays = false;
    // "Every:", its entry and the six units.
    bool every = false;
    friend bool operator==(const ScheduleTypeView&, const ScheduleTypeView&) = default;
};

// Any type that is not one of the five named ones counts as "Custom". The
// hidden fields keep their values.
ScheduleTypeView scheduleTypeView(std::string_view scheduleType);

// The WAV file entry, its "&Browse" and "&Play" are enabled only with the
// alarm on; they stay visible either way.
bool alarmControlsEnabled(const Record& task);

}  // namespace chronoly
