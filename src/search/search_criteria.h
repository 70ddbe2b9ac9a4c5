#pragma once
// What a search of the schedule compares: the searchable fields of a task
// with their field types, and per field the match type, the criterion (in
// a Schedule record holding every typed value) and the upper limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/match_types.h"
#include "store/layout/record.h"

namespace chronoly {

// The memo has no field number of its own; this stands for it.
inline constexpr int kMessageField = -1;

struct SearchableField {
    int field;  // sch::Field, or kMessageField
    SearchFieldType type;
};

// Every searchable field of a task, in the order of the form's tabs.
const std::vector<SearchableField>& scheduleSearchFields();
// The field type of a searchable field; nullopt for one that is not.
std::optional<SearchFieldType> searchFieldType(int field);

struct FieldCriterion {
    int field = 0;
    SearchFieldType type = SearchFieldType::String;
    MatchType match = MatchType::Ignore;
    // Types 7 and 8: the upper limit, as text for texts and options, as a
    // number (a day count for dates) for the others.
    std::string upperText;
    double upperNumber = 0;
};

struct SearchCriteria {
    explicit SearchCriteria(Record typedValues);

    // The values as typed, texts and the memo in upper case.
    Record values;
    // The fields whose match type is not Ignore.
    std::vector<FieldCriterion> fields;

    // Adds (or replaces) a field's criterion; Ignore removes it.
    void setField(FieldCriterion criterion);
    const FieldCriterion* find(int field) const;
};

// The criterion of `field` for `match`, with the upper limit as typed into
// the upper-limit window read by the field's own picture (a date as the
// form shows dates, "Mar 15, 2026"); nullopt when it does not fit that
// picture. Only ranges use the upper limit; an empty one means no date, no
// time, 0 or blank.
std::optional<FieldCriterion> criterionFor(int field, MatchType match,
                                           std::string_view upperLimit = {});
// A field's value as the form shows it: the lower limit the upper-limit
// window starts from.
std::string limitText(const Record& values, int field);

// Whether one field of `task` satisfies its criterion.
bool fieldMatches(const FieldCriterion& criterion, const Record& task, const Record& values);
// Whether every field does.
bool taskMatches(const SearchCriteria& criteria, const Record& task);

}  // namespace chronoly
