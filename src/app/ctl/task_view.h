#pragma once
// How the task commands show a task (a Schedule record): its dates and
// times in ISO forms, its line in the lists, and every field of it.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ctl/output.h"
#include "store/layout/record.h"

namespace chronoly::ctl {

// "2025-03-10" and "09:00:00"; "-" for 0, which means none; a stored value
// no date or time can have as "invalid:N", so that damage shows.
std::string dateText(std::int64_t date);
std::string timeText(std::int64_t time);
// The same in JSON: a string, null for 0, the stored number when invalid.
std::string dateJson(std::int64_t date);
std::string timeJson(std::int64_t time);

// Where a record stands for the scheduler: "enabled"; "unscheduled" (enabled
// but with no date, time or disabled flag, so out of the scheduler's key);
// "disabled"; or "history", a record of an occurrence the scheduler
// performed (completed and disabled).
std::string_view taskState(const Record& task);

// A list of tasks: as lines of ID, date, time, type, schedule, optionally
// the state, and the description; or as a JSON array of summaries.
enum class ListFormat { Text, TextWithState, Json };
void printTaskList(std::ostream& out, const std::vector<Record>& tasks, ListFormat format);

// The same, printed as the tasks come, so that a listing of any length
// starts at once and none is held whole (lines in blocks, see
// ColumnPrinter). The JSON array is complete once finish() is called.
class TaskListPrinter {
public:
    TaskListPrinter(std::ostream& out, ListFormat format);
    ~TaskListPrinter();
    TaskListPrinter(const TaskListPrinter&) = delete;
    TaskListPrinter& operator=(const TaskListPrinter&) = delete;

    void add(const Record& task);
    void finish();

private:
    std::ostream& out_;
    ListFormat format_;
    std::optional<ColumnPrinter> lines_;
    std::size_t count_ = 0;
};

// Every field of a task by its declared name, groups aside, and the memo:
// as (name, text) pairs, and as one JSON object.
std::vector<std::pair<std::string, std::string>> taskFieldTexts(const Record& task);
std::string taskJson(const Record& task);

}  // namespace chronoly::ctl
