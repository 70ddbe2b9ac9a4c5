#include "schedule/task_rules.h"

#include "store/layout/tables.h"

namespace chronoly {

std::optional<TaskTypeView> taskTypeView(std::string_view taskType) {
    if (taskType == kRunProgram) return TaskTypeView{true, true, false};
    if (taskType == kDisplayMessage) return TaskTypeView{true, false, true};
    if (taskType == kBothTypes) return TaskTypeView{true, true, true};
    if (taskType == kNoTaskType) return TaskTypeView{false, false, true};
    return std::nullopt;
}

std::optional<TaskTypeView> applyTaskType(Record& task) {
    const std::string type = task.text(sch::TaskType);
    if (type == kNoTaskType) task.setNumber(sch::Time, kNoneTaskTime);
    return taskTypeView(type);
}

ScheduleTypeView scheduleTypeView(std::string_view scheduleType) {
    if (scheduleType == "Once" || scheduleType == "Monthly" || scheduleType == "Yearly") return {};
    if (scheduleType == "Day of Week") return {false, true, false};
    if (scheduleType == "Day of Month") return {true, true, false};
    return {false, false, true};
}

bool alarmControlsEnabled(const Record& task) { return task.flag(sch::Alarm); }

}  // namespace chronoly
