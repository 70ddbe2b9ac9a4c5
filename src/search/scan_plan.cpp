#include "search/scan_plan.h"

#include <array>

#include "runtime/date_time.h"
#include "store/file/key_encoding.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

struct Driver {
    int field;
    int key;
};

constexpr std::array<Driver, 4> kDrivers = {{
    {sch::Date, sch::KeyDate},
    {sch::Description, sch::KeyTaskName},
    {sch::TaskType, sch::KeyTaskType},
    {sch::Disabled, sch::KeyDateEnabled},
}};

// The key value of `key` with `field` set to `value`'s and every other
// component at its lowest.
Record keyStart(int key, int field, const Record& value) {
    Record probe(scheduleTable());
    const KeyLayout& layout = scheduleTable().keys[static_cast<std::size_t>(key)];
    for (std::size_t i = 0; i < layout.components.size(); ++i) {
        if (layout.components[i] == field) {
            if (field == sch::Description || field == sch::TaskType) {
                probe.setText(field, value.rawText(field));
            } else {
                probe.setNumber(field, value.number(field));
            }
        } else {
            setKeyComponentExtreme(layout, static_cast<int>(i), false, probe);
        }
    }
    return probe;
}

// The first day of the year or month the criterion names, for the
// date-part types whose matches lie together in date order. "In this month
// of each year", "On this day of each month" and "On this month + day"
// match days spread over every year, so they never position the key.
std::optional<DayCount> datePartStart(MatchType match, DayCount criterion) {
    const CalendarDate c = calendarDateOf(criterion);
    if (c.year == 0) return std::nullopt;
    if (match == MatchType::Year) return dayCountOf(c.year, 1, 1);
    if (match == MatchType::YearMonth) return dayCountOf(c.year, c.month, 1);
    return std::nullopt;
}

std::optional<ScanPlan> planFor(const Driver& driver, const FieldCriterion& c,
                                const Record& values) {
    // The keys leave out records whose components are all empty (a task
    // without date and time, say). A criterion that an empty value
    // satisfies may match them, so it cannot be answered by its key.
    if (fieldMatches(c, Record(scheduleTable()), values)) return std::nullopt;
    const bool text = driver.field == sch::Description || driver.field == sch::TaskType;
    if (text) {
        // Text keys collate in lower case, the comparer orders in upper case:
        // the six characters between Z and a sort apart, so only equality
        // and prefixes, the same under both, can use the key.
        if (c.match != MatchType::Equals && c.match != MatchType::BeginsWith) return std::nullopt;
        // A criterion with leading blanks never meets a value without them.
        if (values.rawText(driver.field).front() == ' ') return std::nullopt;
    }
    ScanPlan plan;
    plan.order = ScanPlan::Order::Key;
    plan.key = driver.key;
    switch (c.match) {
        case MatchType::Equals:
        case MatchType::InsideRange:
        case MatchType::BeginsWith:
            plan.start = keyStart(driver.key, driver.field, values);
            plan.stop = c;
            // Equals and Begins with take a description without its leading
            // blanks, which the key sorts before every letter.
            plan.blankPrelude = driver.field == sch::Description;
            return plan;
        case MatchType::MoreThan:
        case MatchType::MoreOrEqual:
            plan.start = keyStart(driver.key, driver.field, values);
            return plan;
        case MatchType::LessThan:
        case MatchType::LessOrEqual:
            plan.stop = c;
            return plan;
        case MatchType::Year:
        case MatchType::YearMonth: {
            const auto first =
                datePartStart(c.match, static_cast<DayCount>(values.number(driver.field)));
            if (!first) return std::nullopt;
            Record at(scheduleTable());
            at.setNumber(driver.field, *first);
            plan.start = keyStart(driver.key, driver.field, at);
            plan.stop = c;
            return plan;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

ScanPlan chooseScan(const SearchCriteria& criteria, SearchAction action) {
    for (const Driver& driver : kDrivers) {
        const FieldCriterion* c = criteria.find(driver.field);
        if (!c) continue;
        if (auto plan = planFor(driver, *c, criteria.values)) return *plan;
    }
    ScanPlan plan;
    plan.order =
        action == SearchAction::Unselect ? ScanPlan::Order::TagWalk : ScanPlan::Order::Physical;
    return plan;
}

}  // namespace chronoly
