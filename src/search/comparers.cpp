/*
 * Tests one value against a search criterion. compareText folds case and trailing blanks and
 * handles the substring types itself. compareNumber sends the date-part types to compareDateParts.
 * Every ordering and range type, for texts and numbers alike, goes through compareOrdered. Texts
 * order by the character codes of their upper-cased forms.
 */
#include "search/comparers.h"

#include <cmath>
#include <string>

#include "runtime/date_time.h"
#include "runtime/text.h"

namespace chronoly {

namespace {

template <typename T>
bool compareOrdered(MatchType match, const T& v, const T& c, const T& upper) {
    switch (match) {
        case MatchType::Equals:
            return v == c;
        case MatchType::NotEquals:
            return v != c;
        case MatchType::MoreThan:
            return v > c;
        case MatchType::LessThan:
            return v < c;
        case MatchType::MoreOrEqual:
            return v >= c;
        case MatchType::LessOrEqual:
            return v <= c;
        // Ranges include both ends: with criterion 10 and upper limit 20, the values 10, 15 and 20
        // are inside. OutsideRange is its exact opposite.
        case MatchType::InsideRange:
            return c <= v && v <= upper;
        case MatchType::OutsideRange:
            return v < c || v > upper;
        // Any other type, such as Begins with on a number, refuses the record.
        default:
            return false;
    }
}

bool compareDateParts(MatchType match, double value, double criterion) {
    // Fractions of a day are floored away, so only the calendar day counts for both the value and
    // the criterion.
    const CalendarDate v = calendarDateOf(static_cast<DayCount>(std::floor(value)));
    const CalendarDate c = calendarDateOf(static_cast<DayCount>(std::floor(criterion)));
    switch (match) {
        case MatchType::MonthOfYear:
            return v.month == c.month;
        case MatchType::DayOfMonth:
            return v.day == c.day;
        case MatchType::Year:
            return v.year == c.year;
        case MatchType::MonthDay:
            return v.month == c.month && v.day == c.day;
        case MatchType::YearMonth:
            return v.year == c.year && v.month == c.month;
        default:
            return false;
    }
}

}  // namespace

bool compareText(MatchType match, std::string_view value, std::string_view criterion,
                 std::string_view upperLimit) {
    if (match == MatchType::Ignore) return true;
    const std::string v = trimRight(upperCase(value));
    const std::string c = trimRight(upperCase(criterion));
    switch (match) {
        case MatchType::Equals:
            // Only the value loses leading blanks, so a criterion that begins with a blank before
            // other text never equals any value.
            return trimLeft(v) == c;
        case MatchType::NotEquals:
            // The exact opposite of Equals: a value with leading blanks that
            // Equals takes would otherwise both equal and not equal.
            return trimLeft(v) != c;
        case MatchType::BeginsWith:
            return trimLeft(v).starts_with(c);
        case MatchType::EndsWith:
            // Trailing blanks are gone from both, so "ab " ends with "B".
            return v.ends_with(c);
        case MatchType::Contains:
            // An empty criterion is found in every value, so Contains takes all records and
            // NotContains none.
            return v.find(c) != std::string::npos;
        case MatchType::NotContains:
            return v.find(c) == std::string::npos;
        default:
            // Ordering and range types compare the value with trailing blanks dropped and leading
            // blanks kept.
            return compareOrdered(match, v, c, trimRight(upperCase(upperLimit)));
    }
}

bool compareNumber(MatchType match, double value, double criterion, double upperLimit) {
    if (match == MatchType::Ignore) return true;
    const int n = static_cast<int>(match);
    // Every type from MonthOfYear on goes to the date parts, where types after YearMonth refuse.
    if (n >= static_cast<int>(MatchType::MonthOfYear)) {
        return compareDateParts(match, value, criterion);
    }
    return compareOrdered(match, value, criterion, upperLimit);
}

}  // namespace chronoly
