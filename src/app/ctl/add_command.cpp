#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/iso_date_time.h"
#include "app/ctl/output.h"
#include "app/ctl/schedule_store.h"
#include "engine/recurrence.h"
#include "store/layout/tables.h"
#include "store/records/ids.h"

namespace chronoly::ctl {

namespace {

using Choices = std::span<const std::string_view>;

constexpr std::array<std::string_view, 4> kTaskTypes = {"Run Program", "Display Message", "Both",
                                                        "None"};
constexpr std::array<std::string_view, 6> kScheduleTypes = {
    "Once", "Day of Week", "Day of Month", "Monthly", "Yearly", "Custom"};
constexpr std::array<std::string_view, 6> kUnits = {"minute(s)", "hour(s)",  "day(s)",
                                                    "week(s)",   "month(s)", "year(s)"};
// In the order of the fields SCH:SUNDAY .. SCH:SATURDAY and SCH:EVERY1ST ..
// SCH:EVERYLAST.
constexpr std::array<std::string_view, 7> kDays = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::array<std::string_view, 5> kOrdinals = {"1st", "2nd", "3rd", "4th", "last"};

// The form gives a task of type "None" this time and hides the time entry.
constexpr TimeValue kNoneTaskTime = 8639500;
constexpr std::int64_t kMostEvery = 99999;

std::string listed(Choices choices) {
    std::string text;
    for (const std::string_view c : choices) text += (text.empty() ? "" : ", ") + std::string(c);
    return text;
}

// The choice `input` names, letter case aside. A unit may also be written
// without "(s)" or with a plain "s", as it is easier to type.
std::optional<std::string_view> choiceOf(Choices choices, std::string_view input) {
    for (const std::string_view c : choices) {
        if (equalsIgnoringCase(input, c)) return c;
        if (!c.ends_with("(s)")) continue;
        const std::string_view stem = c.substr(0, c.size() - 3);
        if (equalsIgnoringCase(input, stem) || equalsIgnoringCase(input, std::string(stem) + "s")) {
            return c;
        }
    }
    return std::nullopt;
}

// Reads one option of a task into `task`, or says what is wrong with it.
class TaskOptions {
public:
    TaskOptions(const CommandLine& line, Record& task) : line_(line), task_(task) {}

    const std::string& problem() const { return problem_; }
    bool ok() const { return problem_.empty(); }

    // The choice the option names, set as the field's text; nullopt when
    // the option is absent or wrong.
    std::optional<std::string_view> choice(std::string_view option, int field, Choices choices,
                                           std::string_view what) {
        const std::optional<std::string> value = line_.value(option);
        if (!value || !ok()) return std::nullopt;
        const std::optional<std::string_view> chosen = choiceOf(choices, *value);
        if (!chosen) {
            fail("unknown " + std::string(what) + " '" + *value + "' (one of: " + listed(choices) +
                 ")");
            return std::nullopt;
        }
        task_.setText(field, *chosen);
        return chosen;
    }

    void text(std::string_view option, int field) {
        const std::optional<std::string> value = line_.value(option);
        if (!value || !ok()) return;
        const FieldLayout& layout = task_.layout().fields[static_cast<std::size_t>(field)];
        // A CSTRING keeps one byte for its terminator.
        const std::size_t room = layout.type == FieldType::CString ? layout.size - 1u : layout.size;
        if (fits(option, *value, room)) task_.setText(field, *value);
    }

    void memo(std::string_view option) {
        const std::optional<std::string> value = line_.value(option);
        if (!value || !ok()) return;
        const MemoLayout& layout = task_.layout().memos[sch::MessageMemo];
        if (fits(option, *value, layout.size)) task_.setMemo(*value, sch::MessageMemo);
    }

    // A comma list of names, each setting the flag field at its place in
    // `names` after `first`; the fields not named are cleared.
    void flagList(std::string_view option, int first, Choices names) {
        const std::optional<std::string> value = line_.value(option);
        if (!value || !ok()) return;
        std::vector<bool> on(names.size(), false);
        std::string_view rest = *value;
        // "none" clears them all, as unticking every box on the form does.
        for (; !equalsIgnoringCase(rest, "none");) {
            const std::size_t comma = rest.find(',');
            const std::string_view name = rest.substr(0, comma);
            const auto it = std::find_if(names.begin(), names.end(), [&](std::string_view n) {
                return equalsIgnoringCase(n, name);
            });
            if (it == names.end()) {
                fail("bad " + std::string(option) + " '" + *value +
                     "' (a comma list of: " + listed(names) + ")");
                return;
            }
            on[static_cast<std::size_t>(it - names.begin())] = true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        for (std::size_t i = 0; i < on.size(); ++i) {
            task_.setFlag(first + static_cast<int>(i), on[i]);
        }
    }

    void date(std::string_view option, int field) {
        number(option, field, parseIsoDate, "YYYY-MM-DD, a real day of the years 1801 to 9999");
    }

    void time(std::string_view option, int field) {
        number(option, field, parseIsoTime,
               "HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59");
    }

    void count(std::string_view option, int field) {
        const auto every = [](std::string_view text) {
            return parseWholeNumber(text, 1, kMostEvery);
        };
        number(option, field, every, "a whole number from 1 to " + std::to_string(kMostEvery));
    }

    void flag(std::string_view option, int field, bool on) {
        if (line_.has(option)) task_.setFlag(field, on);
    }

    // Options that only count for some choices, given without them.
    void requireFor(std::initializer_list<std::string_view> options, bool applies,
                    std::string_view needs) {
        if (!ok() || applies) return;
        for (const std::string_view option : options) {
            if (line_.has(option)) {
                fail(std::string(option) + " needs " + std::string(needs));
                return;
            }
        }
    }

    void fail(std::string problem) {
        if (ok()) problem_ = std::move(problem);
    }

private:
    // A number `parse` reads from the option's value; `form` tells what it
    // should have looked like.
    template <typename Parse>
    void number(std::string_view option, int field, Parse parse, const std::string& form) {
        const std::optional<std::string> value = line_.value(option);
        if (!value || !ok()) return;
        if (const auto parsed = parse(*value)) {
            task_.setNumber(field, *parsed);
        } else {
            fail("bad " + std::string(option) + " '" + *value + "' (" + form + ")");
        }
    }

    bool fits(std::string_view option, std::string_view value, std::size_t room) {
        if (value.size() <= room) return true;
        fail(tooLongText(option, value.size(), room));
        return false;
    }

    const CommandLine& line_;
    Record& task_;
    std::string problem_;
};

// A new task as the schedule form primes it: today, now, every weekday and
// the last of the month, warn if missed, both actions, every 1 hour.
void setFormDefaults(Record& task, Moment now) {
    task.setNumber(sch::Date, now.date);
    task.setNumber(sch::Time, now.time);
    task.setText(sch::ScheduleType, "Day of Week");
    task.setFlag(sch::EveryLast, true);
    for (int day = sch::Sunday; day <= sch::Saturday; ++day) task.setFlag(day, true);
    task.setFlag(sch::Warn, true);
    task.setText(sch::TaskType, "Both");
    task.setNumber(sch::Every, 1);
    task.setText(sch::EveryType, "hour(s)");
}

// Fills `task` from the options over the form's defaults; the usage
// problem, or an empty text.
std::string taskFromOptions(const CommandLine& line, Moment now, Record& task) {
    setFormDefaults(task, now);
    TaskOptions o(line, task);
    const std::optional<std::string_view> type =
        o.choice("--type", sch::TaskType, kTaskTypes, "task type");
    const std::optional<std::string_view> schedule =
        o.choice("--schedule", sch::ScheduleType, kScheduleTypes, "schedule type");
    o.choice("--unit", sch::EveryType, kUnits, "unit");
    o.text("--description", sch::Description);
    o.text("--category", sch::Category);
    o.text("--command", sch::Command);
    o.text("--path", sch::Path);
    o.text("--alarm", sch::AlarmFile);
    o.memo("--message");
    o.flagList("--days", sch::Sunday, kDays);
    o.flagList("--ordinals", sch::Every1st, kOrdinals);
    o.count("--every", sch::Every);
    o.date("--date", sch::Date);
    o.time("--time", sch::Time);
    o.date("--warn-date", sch::AdvanceWarnDate);
    o.time("--warn-time", sch::AdvanceWarnTime);
    o.flag("--warn-if-missed", sch::Warn, true);
    o.flag("--no-warn-if-missed", sch::Warn, false);
    o.flag("--ask-first", sch::UserSkip, true);
    o.flag("--skip-next", sch::SkipNextTime, true);
    o.flag("--disabled", sch::Disabled, true);
    if (!o.ok()) return o.problem();

    // The form hides whatever does not apply; here it would be a mistake
    // that does nothing, so it is refused.
    const std::string_view scheduleType = schedule.value_or("Day of Week");
    o.requireFor({"--days"}, scheduleType == "Day of Week" || scheduleType == "Day of Month",
                 "--schedule 'Day of Week' or 'Day of Month'");
    o.requireFor({"--ordinals"}, scheduleType == "Day of Month", "--schedule 'Day of Month'");
    o.requireFor({"--every", "--unit"}, scheduleType == "Custom", "--schedule Custom");
    o.requireFor({"--time"}, type != "None",
                 "a task type other than None (a task of type None runs at 23:59:54.99)");
    o.requireFor({"--warn-time"}, line.has("--warn-date"), "--warn-date");
    if (line.has("--warn-if-missed") && line.has("--no-warn-if-missed")) {
        o.fail("--warn-if-missed and --no-warn-if-missed contradict each other");
    }
    if (!o.ok()) return o.problem();

    if (type == "None") task.setNumber(sch::Time, kNoneTaskTime);
    if (!line.has("--date")) {
        // The first moment from now on that the schedule gives, as the
        // form's calendar would offer it.
        const DayCount from = task.number(sch::Time) < now.time ? now.date + 1 : now.date;
        if (const DayCount first = firstFittingDate(task, from)) task.setNumber(sch::Date, first);
    }
    if (task.number(sch::AdvanceWarnDate) != 0) {
        const Moment warning{static_cast<DayCount>(task.number(sch::AdvanceWarnDate)),
                             static_cast<TimeValue>(task.number(sch::AdvanceWarnTime))};
        const Moment due{static_cast<DayCount>(task.number(sch::Date)),
                         static_cast<TimeValue>(task.number(sch::Time))};
        if (warning.date > due.date || (warning.date == due.date && warning.time > due.time)) {
            return "the advance warning cannot be after the task";
        }
    }
    if (line.has("--alarm")) {
        if (task.text(sch::AlarmFile).empty()) return "--alarm needs a file";
        task.setFlag(sch::Alarm, true);
    }
    return {};
}

// A category is one of the Categories table's, as the form's drop list
// offers only those; it is stored as the table spells it.
int resolveCategory(StoreSession& session, const CommandLine& line, Record& task,
                    std::ostream& err) {
    const std::string wanted = task.text(sch::Category);
    const int opened = session.use(line, session.store().categories(), err);
    if (opened != exit_code::kSuccess) return opened;
    Table& categories = session.store().categories();
    Record probe = categories.newRecord();
    probe.setText(cat::Category, wanted);
    Record found = categories.newRecord();
    // The key ignores case, so the category, if there, comes first.
    if (categories.positionAtKeyValue(cat::KeyCategory, probe) && categories.next(found) &&
        equalsIgnoringCase(found.text(cat::Category), wanted)) {
        task.setText(sch::Category, found.rawText(cat::Category));
        return exit_code::kSuccess;
    }
    const int code = session.store().error().code;
    if (code != 0 && code != err::kRecordNotAvailable) {
        return failure(line, "cannot read the categories: " + session.errorText(), err);
    }
    return failure(line, "no category '" + wanted + "' (add it in Chronoly first)", err);
}

}  // namespace

int runAdd(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err) {
    StoreSession session(err);
    Record task = session.schedule().newRecord();
    const std::string problem = taskFromOptions(line, clock.now(), task);
    if (!problem.empty()) return usageError(*line.command, problem, err);

    // Without a record file there are no categories either; fail before
    // creating one.
    const bool categorised = !task.text(sch::Category).empty();
    std::error_code ec;
    if (categorised && !std::filesystem::exists(kScheduleFile, ec)) {
        return failure(line,
                       "no category '" + task.text(sch::Category) + "' (there is no " +
                           std::string(kScheduleFile) + " here yet)",
                       err);
    }
    int code = openSchedule(session, line, MissingFile::Create, err);
    if (code == exit_code::kSuccess && categorised) {
        code = resolveCategory(session, line, task, err);
    }
    if (code != exit_code::kSuccess) return code;

    if (task.number(sch::Date) != 0 && !dateFitsScheduleType(task, 0)) {
        const auto date = static_cast<DayCount>(task.number(sch::Date));
        err << kProgramName << " add: warning: " << isoDate(date) << " (" << weekdayName(date)
            << ") does not match the schedule type; the task keeps that date\n";
    }
    const std::optional<std::optional<Record>> added =
        runToCompletion(reserveScheduleRecord(session.store(), task));
    if (!added || !*added) return failure(line, "the task was not added", err);
    out << (*added)->number(sch::Id) << '\n';
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
