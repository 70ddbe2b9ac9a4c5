#pragma once
// Whether a record's value satisfies a field's match type, criterion and
// upper limit. Texts are compared without regard to case and trailing
// blanks; numbers as doubles; dates as day counts, whose month, day and
// year the date-part types compare.
//
// Ignore always answers true: a field that takes no part never refuses a
// record. A match type that makes no sense for the comparer (ordering on a
// date part, "Begins with" on a number) answers false.

#include <string_view>

#include "search/match_types.h"

namespace chronoly {

// For STRING fields and, over the whole memo, for TEXT fields. The value is
// upper-cased here; the criterion and the upper limit may come in any case.
// "Equals", "Does not equal" and "Begins with" drop the value's leading
// blanks first.
bool compareText(MatchType match, std::string_view value, std::string_view criterion,
                 std::string_view upperLimit = {});

// For NUMBER, CHECK and OPTION fields given as numbers, and DATE fields
// (day counts or time values): types 1 to 8, and for day counts 13 to 17.
bool compareNumber(MatchType match, double value, double criterion, double upperLimit = 0);

}  // namespace chronoly
