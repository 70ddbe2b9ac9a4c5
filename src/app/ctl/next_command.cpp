#include <limits>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/iso_date_time.h"
#include "app/ctl/json_text.h"
#include "app/ctl/output.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "engine/recurrence.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

constexpr int kDefaultCount = 5;

bool insideCalendar(DayCount date) { return calendarDateOf(date).year != 0; }

// One hundredth of a second after `moment`. Time values count hundredths
// since midnight plus one, so 23:59:59.99 (8640000) is followed by the next
// day's midnight, whose value in that count is 1: a limit of 1 lets
// advanceSchedule accept an occurrence at midnight itself.
Moment oneHundredthAfter(Moment moment) {
    const std::int64_t hundredths = (moment.time > 0 ? moment.time - 1 : 0) + 1;
    return {static_cast<DayCount>(moment.date + hundredths / kOneDay),
            static_cast<TimeValue>(hundredths % kOneDay + 1)};
}

Moment momentOf(const Record& task) {
    return {static_cast<DayCount>(task.number(sch::Date)),
            static_cast<TimeValue>(task.number(sch::Time))};
}

bool later(Moment a, Moment b) { return a.date > b.date || (a.date == b.date && a.time > b.time); }

struct Occurrences {
    std::vector<Moment> moments;
    bool invalidUnits = false;
};

// What the scheduler would perform, performing each occurrence when due,
// worked out on a copy of the task.
Occurrences occurrencesOf(Record task, const std::optional<Moment>& after, int count) {
    Occurrences result;
    const bool once = scheduleTypeOf(task) == ScheduleType::Once;
    const auto advance = [&](Moment limit) {
        result.invalidUnits |= advanceSchedule(task, limit.date, limit.time).invalidUnits;
        return momentOf(task);
    };
    Moment next = momentOf(task);
    if (after && once) {
        // A task done once has nothing left after a moment past it.
        if (!later(next, *after)) return result;
    } else if (after) {
        next = advance(*after);
    }
    // The calendar ends with 9999; the rules have no dates past it.
    while (insideCalendar(next.date)) {
        result.moments.push_back(next);
        if (once || static_cast<int>(result.moments.size()) == count) break;
        const Moment limit = oneHundredthAfter(next);
        if (!insideCalendar(limit.date)) break;
        next = advance(limit);
    }
    return result;
}

}  // namespace

bool continuesWithTime(std::string_view next) { return parseIsoTime(next).has_value(); }

int runNext(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    std::optional<std::int64_t> count = kDefaultCount;
    if (const std::optional<std::string> text = line.value("-n")) {
        count = parseWholeNumber(*text, 1, std::numeric_limits<int>::max());
    }
    if (!count) {
        return usageError(*line.command,
                          "bad -n '" + *line.value("-n") + "' (a whole number from 1)", err);
    }
    std::optional<Moment> after;
    if (const std::optional<std::string> text = line.value("--after")) {
        after = parseIsoMoment(*text);
        if (!after) {
            return usageError(*line.command,
                              "bad --after '" + *text +
                                  "' (YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS)",
                              err);
        }
    }

    StoreSession session(err);
    Record task = session.schedule().newRecord();
    const int code = openTaskOfOperand(session, line, &task, err);
    if (code != exit_code::kSuccess) return code;
    if (!after && !insideCalendar(momentOf(task).date)) {
        return failure(line,
                       "task " + std::to_string(task.number(sch::Id)) +
                           " has no next date; give --after to count from a moment",
                       err);
    }

    const Occurrences found = occurrencesOf(task, after, static_cast<int>(*count));
    if (found.invalidUnits) {
        err << kProgramName << " next: warning: " << kInvalidUnitsCaption << ": "
            << kInvalidUnitsText << '\n';
    }
    if (line.has("--json")) {
        std::vector<std::string> objects;
        for (const Moment& m : found.moments) {
            objects.push_back(JsonObject()
                                  .member("date", dateJson(m.date))
                                  .member("time", timeJson(m.time))
                                  .text("weekday", weekdayName(m.date))
                                  .str());
        }
        out << jsonArray(objects) << '\n';
        return exit_code::kSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    for (const Moment& m : found.moments) {
        rows.push_back({dateText(m.date), timeText(m.time), std::string(weekdayName(m.date))});
    }
    printColumns(out, {{}, {}, {}}, rows);
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
