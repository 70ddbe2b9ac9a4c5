/*
 * Turns Schedule records into text for the task commands. Each field is classed as number, text,
 * flag, date or time: dates and times by index, the rest by stored type. forEachValue hands every
 * field and memo, so classed, to taskFieldTexts or taskJson. A stored date or time of 0 reads as
 * "-" or null, and one without an ISO form shows its raw number. TaskListPrinter writes one row or
 * JSON object per task as it is added, so a list is printed as it is read; printTaskList feeds it
 * a whole vector.
 */
#include "app/ctl/task_view.h"

#include "app/ctl/iso_date_time.h"
#include "app/ctl/json_text.h"
#include "app/ctl/output.h"
#include "runtime/json_writer.h"
#include "store/file/key_encoding.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

enum class FieldKind { Number, Text, Flag, Date, Time };

// The six date and time fields are picked by index before any type test. Of the rest, Byte fields
// are flags and other non-text fields are numbers.
FieldKind kindOf(const FieldLayout& field, int index) {
    switch (index) {
        case sch::Date:
        case sch::LastRunDate:
        case sch::AdvanceWarnDate:
            return FieldKind::Date;
        case sch::Time:
        case sch::LastRunTime:
        case sch::AdvanceWarnTime:
            return FieldKind::Time;
        default:
            break;
    }
    if (field.isText()) return FieldKind::Text;
    return field.type == FieldType::Byte ? FieldKind::Flag : FieldKind::Number;
}

// The ISO text of a stored date or time, empty when it has none.
using IsoText = std::string (*)(std::int32_t);

std::string isoOfDate(std::int32_t value) { return isoDate(value); }
std::string isoOfTime(std::int32_t value) { return isoTime(value); }

// A value of 0 gives "-". A value v that iso cannot render gives "invalid:v", so bad data is shown
// rather than hidden.
std::string storedText(std::int64_t value, IsoText iso) {
    if (value == 0) return "-";
    const std::string text = iso(static_cast<std::int32_t>(value));
    return text.empty() ? "invalid:" + std::to_string(value) : text;
}

// In JSON an unrendered value stays a bare number and 0 becomes null, so readers can tell empty,
// valid and invalid apart by type.
std::string storedJson(std::int64_t value, IsoText iso) {
    if (value == 0) return std::string(kJsonNull);
    const std::string text = iso(static_cast<std::int32_t>(value));
    return text.empty() ? std::to_string(value) : jsonQuoted(text);
}

// One field or memo of a task, as the views read it.
struct FieldValue {
    std::string_view name;
    FieldKind kind;
    // Left at 0 for texts, just as text is left empty for the other kinds.
    std::int64_t number = 0;  // numbers, flags, dates and times
    std::string text;         // texts and the memo, without trailing blanks
};

// Every field of `task` in declaration order, groups aside, then its memos
// (as texts).
template <typename Visit>
void forEachValue(const Record& task, Visit visit) {
    const TableLayout& layout = task.layout();
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& field = layout.fields[i];
        // The index stays the position in layout.fields even when groups are skipped, so the sch::
        // constants in kindOf still match.
        if (field.isGroup()) continue;
        const int index = static_cast<int>(i);
        const FieldKind kind = kindOf(field, index);
        if (kind == FieldKind::Text) {
            visit(FieldValue{field.name, kind, 0, task.text(index)});
        } else {
            visit(FieldValue{field.name, kind, task.number(index), {}});
        }
    }
    // Memos follow the fields and are always given kind Text, under their own names.
    for (std::size_t i = 0; i < layout.memos.size(); ++i) {
        const std::string_view memo = task.memo(static_cast<int>(i));
        visit(FieldValue{layout.memos[i].name, FieldKind::Text, 0,
                         std::string(withoutTrailingBlanks(memo))});
    }
}

// Flags are tested against 1, so a stored value other than 0 and 1 is
// neither plainly on nor off: it is shown as the number it is.
bool isPlainFlag(std::int64_t value) { return value == 0 || value == 1; }

std::vector<Column> taskColumns(bool withState) {
    // STATE goes between SCHEDULE and DESCRIPTION only when asked for, and taskRow must put its
    // cell in the same place.
    std::vector<Column> columns = {{"ID", true}, {"DATE"}, {"TIME"}, {"TYPE"}, {"SCHEDULE"}};
    if (withState) columns.push_back({"STATE"});
    columns.push_back({"DESCRIPTION"});
    return columns;
}

std::vector<std::string> taskRow(const Record& task, bool withState) {
    std::vector<std::string> row = {
        std::to_string(task.number(sch::Id)), dateText(task.number(sch::Date)),
        timeText(task.number(sch::Time)), escapedForLine(task.text(sch::TaskType)),
        escapedForLine(task.text(sch::ScheduleType))};
    // This is the same position taskColumns gives the STATE header, so the cells line up.
    if (withState) row.emplace_back(taskState(task));
    row.push_back(escapedForLine(task.text(sch::Description)));
    return row;
}

// The list's JSON carries a fixed subset of fields, while taskJson writes every field of the task.
std::string taskSummaryJson(const Record& task) {
    return JsonObject()
        .number("id", task.number(sch::Id))
        .member("date", dateJson(task.number(sch::Date)))
        .member("time", timeJson(task.number(sch::Time)))
        .text("type", task.text(sch::TaskType))
        .text("schedule", task.text(sch::ScheduleType))
        .text("description", task.text(sch::Description))
        .text("category", task.text(sch::Category))
        .text("state", taskState(task))
        .boolean("disabled", task.flag(sch::Disabled))
        .boolean("completed", task.flag(sch::Completed))
        .boolean("skip_next", task.flag(sch::SkipNextTime))
        .member("last_run_date", dateJson(task.number(sch::LastRunDate)))
        .member("last_run_time", timeJson(task.number(sch::LastRunTime)))
        .str();
}

}  // namespace

std::string dateText(std::int64_t date) { return storedText(date, isoOfDate); }
std::string timeText(std::int64_t time) { return storedText(time, isoOfTime); }
std::string dateJson(std::int64_t date) { return storedJson(date, isoOfDate); }
std::string timeJson(std::int64_t time) { return storedJson(time, isoOfTime); }

std::string_view taskState(const Record& task) {
    // Order matters here. A task that is both completed and disabled is "history" before the
    // disabled test can claim it. Disabled is then tested as a number, so any nonzero value reads
    // as "disabled". A task whose KeyDateEnabled components are empty is "unscheduled".
    if (task.flag(sch::Completed) && task.flag(sch::Disabled)) return "history";
    if (task.number(sch::Disabled) != 0) return "disabled";
    if (keyComponentsEmpty(task.layout().keys[sch::KeyDateEnabled], task)) return "unscheduled";
    return "enabled";
}

TaskListPrinter::TaskListPrinter(std::ostream& out, ListFormat format)
    : out_(out), format_(format) {
    // No column printer is made for JSON, and whether lines_ holds one is what add() and finish()
    // test to choose the form.
    if (format_ != ListFormat::Json) {
        lines_.emplace(out_, taskColumns(format_ == ListFormat::TextWithState));
    }
}

TaskListPrinter::~TaskListPrinter() = default;

void TaskListPrinter::add(const Record& task) {
    if (lines_) {
        lines_->add(taskRow(task, format_ == ListFormat::TextWithState));
        return;
    }
    // count_ picks the separator: the first object opens the array and later ones get ", ". For
    // example, three tasks print "[a, b, c" and finish() adds "]".
    out_ << (count_ == 0 ? "[" : ", ") << taskSummaryJson(task);
    // Whoever reads through a pipe sees the array grow as it is read.
    if (++count_ % ColumnPrinter::kBlockRows == 0) out_.flush();
}

void TaskListPrinter::finish() {
    if (lines_) {
        lines_->finish();
        return;
    }
    // If no task was added, "[" was never written, so finish() writes "[]" whole.
    out_ << (count_ == 0 ? "[" : "") << "]\n";
    out_.flush();
}

void printTaskList(std::ostream& out, const std::vector<Record>& tasks, ListFormat format) {
    TaskListPrinter printer(out, format);
    for (const Record& task : tasks) printer.add(task);
    printer.finish();
}

std::vector<std::pair<std::string, std::string>> taskFieldTexts(const Record& task) {
    std::vector<std::pair<std::string, std::string>> lines;
    forEachValue(task, [&](const FieldValue& f) {
        std::string value;
        switch (f.kind) {
            case FieldKind::Text:
                value = escapedForLine(f.text);
                break;
            case FieldKind::Date:
                value = dateText(f.number);
                // The weekday is added only when isoDate renders the value, so "-" and invalid
                // values get none.
                if (!isoDate(static_cast<DayCount>(f.number)).empty()) {
                    value += " (" + std::string(weekdayName(static_cast<DayCount>(f.number))) + ")";
                }
                break;
            case FieldKind::Time:
                value = timeText(f.number);
                break;
            case FieldKind::Flag:
                // For example, 1 gives "yes", 0 gives "no" and 2 gives "2".
                value = !isPlainFlag(f.number) ? std::to_string(f.number) : f.number ? "yes" : "no";
                break;
            case FieldKind::Number:
                value = std::to_string(f.number);
                break;
        }
        lines.emplace_back(f.name, std::move(value));
    });
    return lines;
}

std::string taskJson(const Record& task) {
    JsonObject object;
    forEachValue(task, [&](const FieldValue& f) {
        switch (f.kind) {
            case FieldKind::Text:
                object.text(f.name, f.text);
                break;
            case FieldKind::Date:
                object.member(f.name, dateJson(f.number));
                break;
            case FieldKind::Time:
                object.member(f.name, timeJson(f.number));
                break;
            case FieldKind::Flag:
                // Only 0 and 1 become JSON booleans; any other stored value stays a number, as in
                // the text view.
                if (isPlainFlag(f.number)) {
                    object.boolean(f.name, f.number == 1);
                } else {
                    object.number(f.name, f.number);
                }
                break;
            case FieldKind::Number:
                object.number(f.name, f.number);
                break;
        }
    });
    return object.str();
}

}  // namespace chronoly::ctl
