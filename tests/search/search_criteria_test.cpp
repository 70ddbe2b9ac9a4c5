/*
 * Tests how SearchCriteria is built from a typed record and matched against tasks. The constructor
 * upper-cases every text and the memo, so typed "pay" still matches "Pay bills". setField keeps at
 * most one criterion per field, and taskMatches requires all of them to hold. criterionFor reads a
 * typed upper limit through the field's picture only for range match types, and limitText formats
 * a value so that criterionFor reads it back unchanged.
 */
#include "search/search_criteria.h"

#include <gtest/gtest.h>

#include "runtime/date_time.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using M = MatchType;

TEST(SearchCriteria, TextsAndTheMemoAreTakenInUpperCase) {
    Record typed(scheduleTable());
    typed.setText(sch::Description, "Pay bills");
    typed.setText(sch::AlarmFile, "bell.wav");
    typed.setText(sch::TaskType, "Both");
    typed.setMemo("call Anna");
    typed.setNumber(sch::Every, 3);
    // Numbers such as Every = 3 are copied into c.values as they are; only texts and the memo
    // change case.
    const SearchCriteria c(typed);
    EXPECT_EQ(c.values.text(sch::Description), "PAY BILLS");
    EXPECT_EQ(c.values.text(sch::AlarmFile), "BELL.WAV");
    EXPECT_EQ(c.values.text(sch::TaskType), "BOTH");
    EXPECT_EQ(c.values.memo(), "CALL ANNA");
    EXPECT_EQ(c.values.number(sch::Every), 3);
}

TEST(SearchCriteria, EveryCriterionMustHoldAndIgnoreDropsOne) {
    Record typed(scheduleTable());
    typed.setText(sch::Description, "pay");
    typed.setMemo("anna");
    SearchCriteria c(typed);
    // criterionFor returns an optional; dereferencing is fine here because Description and the
    // memo field both accept these match types.
    c.setField(*criterionFor(sch::Description, M::BeginsWith));
    c.setField(*criterionFor(kMessageField, M::Contains));
    Record task(scheduleTable());
    task.setText(sch::Description, "Pay bills");
    task.setMemo("Call Anna about the rent");
    // Both criteria hold: "PAY" begins "Pay bills" and "ANNA" is inside the memo, so case does not
    // matter.
    EXPECT_TRUE(taskMatches(c, task));
    task.setMemo("Call Bob");
    EXPECT_FALSE(taskMatches(c, task));
    // Ignore removes the memo criterion instead of storing it, which is why only one field is
    // left.
    c.setField(*criterionFor(kMessageField, M::Ignore));
    EXPECT_EQ(c.fields.size(), 1u);
    EXPECT_TRUE(taskMatches(c, task));
    // Setting a field again replaces its criterion.
    c.setField(*criterionFor(sch::Description, M::EndsWith));
    EXPECT_EQ(c.fields.size(), 1u);
    // "PAY" does not end "Pay bills", so the replacing criterion alone now fails the task.
    EXPECT_FALSE(taskMatches(c, task));
}

TEST(SearchCriteria, UpperLimitsAreReadByTheFieldsPicture) {
    struct Case {
        int field;
        std::string typed;
        std::optional<double> number;  // nullopt: refused
        std::string text;
    };
    // An empty date reads as 0. "15.3.2026" and the seven-digit "1234567" do not fit their fields'
    // pictures and are refused. A text field keeps number 0 and stores its limit upper-cased.
    const Case cases[] = {
        {sch::Date, "Mar 15, 2026", dayCountOf(2026, 3, 15), ""},
        {sch::AdvanceWarnDate, "", 0, ""},
        {sch::Date, "15.3.2026", std::nullopt, ""},
        {sch::Time, "9:30AM", timeValueOf(9, 30, 0, 0), ""},
        {sch::Every, "12", 12, ""},
        {sch::Every, "1234567", std::nullopt, ""},
        {sch::Description, "zebra", 0, "ZEBRA"},
    };
    for (const Case& c : cases) {
        const auto criterion = criterionFor(c.field, M::InsideRange, c.typed);
        ASSERT_EQ(criterion.has_value(), c.number.has_value()) << c.typed;
        if (!criterion) continue;
        EXPECT_EQ(criterion->upperNumber, *c.number) << c.typed;
        EXPECT_EQ(criterion->upperText, c.text) << c.typed;
    }
    // Only ranges read it.
    EXPECT_TRUE(criterionFor(sch::Date, M::Equals, "nonsense"));
    EXPECT_FALSE(criterionFor(sch::LastRunDate, M::Equals));  // not searchable
}

TEST(SearchCriteria, LimitTextShowsTheValueAsTheFormDoes) {
    Record values(scheduleTable());
    values.setNumber(sch::Date, dayCountOf(2026, 3, 15));
    values.setNumber(sch::Time, timeValueOf(9, 30, 0, 0));
    values.setNumber(sch::Every, 12);
    values.setText(sch::Description, "Pay");
    EXPECT_EQ(limitText(values, sch::Date), "Mar 15, 2026");
    // A zero date shows as an empty string, matching the way an empty limit reads back as 0.
    EXPECT_EQ(limitText(values, sch::AdvanceWarnDate), "");
    EXPECT_EQ(limitText(values, sch::Time), "9:30AM");
    EXPECT_EQ(limitText(values, sch::Every), "12");
    EXPECT_EQ(limitText(values, sch::Description), "Pay");
    // What it shows reads back to the same value.
    const auto back = criterionFor(sch::Date, M::OutsideRange, limitText(values, sch::Date));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->upperNumber, dayCountOf(2026, 3, 15));
}

}  // namespace
}  // namespace chronoly
