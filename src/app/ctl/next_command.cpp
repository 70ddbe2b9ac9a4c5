/*
 * Runs the `next` command. It reads a count from -n and an optional start moment from --after,
 * refusing bad values before the store is opened. It then opens the task named by the operand and
 * asks occurrencesOf for its upcoming occurrences. These are printed either as a JSON array of
 * date, time and weekday objects or as three unheaded columns.
 */
#include <limits>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/iso_date_time.h"
#include "app/ctl/json_text.h"
#include "app/ctl/occurrences.h"
#include "app/ctl/output.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "engine/recurrence.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

constexpr int kDefaultCount = 5;

}  // namespace

// True for exactly the texts parseIsoTime accepts, such as "9:05" or "09:05:30.25".
bool continuesWithTime(std::string_view next) { return parseIsoTime(next).has_value(); }

int runNext(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    // Without -n, five occurrences are listed. -n is bounded by int's maximum, so the later
    // static_cast to int cannot overflow.
    std::optional<std::int64_t> count = kDefaultCount;
    if (const std::optional<std::string> text = line.value("-n")) {
        count = parseWholeNumber(*text, 1, std::numeric_limits<int>::max());
    }
    // count is empty only when -n was given and refused, so line.value("-n") is present here.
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
    // Without --after the listing starts from the task's stored date. A date outside the calendar
    // leaves nothing to count from.
    if (!after && !insideCalendar(momentOf(task).date)) {
        return failure(line,
                       "task " + std::to_string(task.number(sch::Id)) +
                           " has no next date; give --after to count from a moment",
                       err);
    }

    const Occurrences found = occurrencesOf(task, after, static_cast<int>(*count));
    // Unknown custom units only draw a warning on err; the occurrences found are still printed.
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
    // Three columns with no headings, so printColumns prints no heading line.
    printColumns(out, {{}, {}, {}}, rows);
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
