/*
 * Describes the schedule's searchable fields and turns a typed form into criteria that a task can
 * be tested against. SearchCriteria keeps the typed values, with texts, options and the memo
 * upper-cased. It also keeps one FieldCriterion for each field that setField has given a match
 * type other than Ignore. criterionFor builds those criteria, reading a range's upper limit with
 * the field's picture. taskMatches then passes each criterion to fieldMatches, which compares
 * either as text or as a number.
 */
#include "search/search_criteria.h"

#include <algorithm>

#include "runtime/picture.h"
#include "runtime/text.h"
#include "search/comparers.h"
#include "store/layout/tables.h"

namespace chronoly {

const std::vector<SearchableField>& scheduleSearchFields() {
    using F = SearchFieldType;
    // Built once, on the first call, and shared by every later call.
    static const std::vector<SearchableField> fields = {
        {sch::TaskType, F::Option},
        {sch::Category, F::Option},
        {sch::Description, F::String},
        {sch::Command, F::String},
        {sch::Path, F::String},
        {kMessageField, F::Text},
        {sch::ScheduleType, F::Option},
        {sch::Every1st, F::Check},
        {sch::Every2nd, F::Check},
        {sch::Every3rd, F::Check},
        {sch::Every4th, F::Check},
        {sch::EveryLast, F::Check},
        {sch::Sunday, F::Check},
        {sch::Monday, F::Check},
        {sch::Tuesday, F::Check},
        {sch::Wednesday, F::Check},
        {sch::Thursday, F::Check},
        {sch::Friday, F::Check},
        {sch::Saturday, F::Check},
        {sch::Every, F::Number},
        {sch::EveryType, F::Option},
        {sch::Date, F::Date},
        {sch::Time, F::Date},
        {sch::SkipNextTime, F::Check},
        {sch::AdvanceWarnDate, F::Date},
        {sch::AdvanceWarnTime, F::Date},
        {sch::Alarm, F::Check},
        {sch::AlarmFile, F::String},
        {sch::Warn, F::Check},
        {sch::UserSkip, F::Check},
        {sch::Disabled, F::Check},
    };
    return fields;
}

std::optional<SearchFieldType> searchFieldType(int field) {
    // A linear search of that list; a field number missing from it gives nullopt.
    for (const SearchableField& f : scheduleSearchFields()) {
        if (f.field == field) return f.type;
    }
    return std::nullopt;
}

namespace {

bool isTextual(SearchFieldType type) {
    // Options are compared as text, like strings and the memo; Number, Date, Picture and Check
    // fields are compared as numbers.
    return type == SearchFieldType::String || type == SearchFieldType::Text ||
           type == SearchFieldType::Option;
}

std::string textOf(const Record& record, int field) {
    // Every textual comparison reads through here, so both the message criterion and the task's
    // message come from the memo.
    return field == kMessageField ? record.memo(sch::MessageMemo) : record.text(field);
}

}  // namespace

SearchCriteria::SearchCriteria(Record typedValues) : values(std::move(typedValues)) {
    // Only textual fields are upper-cased; numbers, dates and checks keep their typed values.
    // Upper limits are upper-cased the same way in criterionFor.
    for (const SearchableField& f : scheduleSearchFields()) {
        if (f.field == kMessageField) {
            values.setMemo(upperCase(values.memo(sch::MessageMemo)), sch::MessageMemo);
        } else if (isTextual(f.type)) {
            values.setText(f.field, upperCase(values.rawText(f.field)));
        }
    }
}

void SearchCriteria::setField(FieldCriterion criterion) {
    // At most one criterion per field, because the old one is removed first. Setting Equals and
    // then Ignore on a field leaves no criterion for it.
    std::erase_if(fields, [&](const FieldCriterion& c) { return c.field == criterion.field; });
    if (criterion.match != MatchType::Ignore) fields.push_back(std::move(criterion));
}

const FieldCriterion* SearchCriteria::find(int field) const {
    for (const FieldCriterion& c : fields) {
        // The pointer is into the vector, so a later setField can invalidate it.
        if (c.field == field) return &c;
    }
    return nullptr;
}

namespace {

// How the form shows each field that holds a number.
Picture pictureOf(int field) {
    const char* token = "@n-13";
    // The later assignments win. Every other numeric field, Check fields included, keeps the
    // default token.
    if (field == sch::Date || field == sch::AdvanceWarnDate) token = "@d3";
    if (field == sch::Time || field == sch::AdvanceWarnTime) token = "@t3";
    if (field == sch::Every) token = "@n6";
    return *Picture::fromToken(token);
}

}  // namespace

std::optional<FieldCriterion> criterionFor(int field, MatchType match,
                                           std::string_view upperLimit) {
    const std::optional<SearchFieldType> type = searchFieldType(field);
    // A field outside the searchable list has no criterion.
    if (!type) return std::nullopt;
    FieldCriterion criterion{field, *type, match, {}, 0};
    // Only ranges take an upper limit. For any other match type the typed limit is ignored, and
    // upperText stays empty and upperNumber 0.
    if (!needsUpperLimit(match)) return criterion;
    if (isTextual(*type)) {
        // Upper-cased like the typed values, so both ends of a text range are held in the same
        // case.
        criterion.upperText = upperCase(upperLimit);
        return criterion;
    }
    const Picture picture = pictureOf(field);
    std::optional<long long> value;
    switch (picture.kind) {
        case Picture::Kind::Date:
            value = parseDate(picture, upperLimit);
            break;
        case Picture::Kind::Time:
            value = parseTime(picture, upperLimit);
            break;
        default:
            value = parseNumber(picture, upperLimit);
            break;
    }
    // A limit that the picture cannot read rejects the whole criterion.
    if (!value) return std::nullopt;
    // Dates come back as day counts and times as time values; all are kept as doubles for
    // compareNumber.
    criterion.upperNumber = static_cast<double>(*value);
    return criterion;
}

std::string limitText(const Record& values, int field) {
    const std::optional<SearchFieldType> type = searchFieldType(field);
    if (!type) return {};
    // Text fields come back as stored, which is already upper-cased when the values are a
    // SearchCriteria's.
    if (isTextual(*type)) return textOf(values, field);
    const Picture picture = pictureOf(field);
    const auto value = values.number(field);
    switch (picture.kind) {
        case Picture::Kind::Date:
            return formatDate(picture, static_cast<DayCount>(value));
        case Picture::Kind::Time:
            return formatTime(picture, static_cast<TimeValue>(value));
        default:
            // Left-trimmed, so the upper-limit window starts from the bare number rather than the
            // picture's leading padding.
            return trimLeft(formatNumber(picture, value));
    }
}

bool fieldMatches(const FieldCriterion& c, const Record& task, const Record& values) {
    if (isTextual(c.type)) {
        // The task's text is passed as read, while the criterion and the upper limit are their
        // stored upper-cased forms.
        return compareText(c.match, textOf(task, c.field), textOf(values, c.field), c.upperText);
    }
    return compareNumber(c.match, static_cast<double>(task.number(c.field)),
                         static_cast<double>(values.number(c.field)), c.upperNumber);
}

bool taskMatches(const SearchCriteria& criteria, const Record& task) {
    // With no criteria, all_of gives true, so every task matches.
    return std::all_of(
        criteria.fields.begin(), criteria.fields.end(),
        [&](const FieldCriterion& c) { return fieldMatches(c, task, criteria.values); });
}

}  // namespace chronoly
