/*
 * Checks the iCalendar export on records built directly, including values the add command would
 * refuse. customTask makes a Custom task that starts on 31 January 2026 at 09:00, and
 * eventRecurrence must turn its count and unit into a rule with an open UNTIL. calendarTextValue
 * and foldedLine are checked for escaping and line folding.
 */
#include "app/ctl/icalendar.h"

#include <gtest/gtest.h>

#include "store/layout/tables.h"

namespace chronoly::ctl {
namespace {

Record customTask(std::int64_t every, const char* unit) {
    Record task(scheduleTable());
    task.setNumber(sch::Id, 1);
    task.setText(sch::ScheduleType, "Custom");
    task.setNumber(sch::Every, every);
    task.setText(sch::EveryType, unit);
    task.setNumber(sch::Date, dayCountOf(2026, 1, 31));
    task.setNumber(sch::Time, timeValueOf(9, 0, 0, 0));
    return task;
}

// Values `chronolyctl add` refuses, but a record may hold: the export
// follows what the scheduler does with them.
TEST(CalendarExport, CountsBelowOneAndUnknownUnitsRepeatDaily) {
    struct Case {
        std::int64_t every;
        const char* unit;
        const char* rule;
        bool invalid;
    };
    // A count of 0 or -5 falls back to an interval of 1 with the unit kept, and HOURS in capitals
    // is still read as hours; an empty or unknown unit gives daily and sets invalidUnits.
    const Case cases[] = {
        {0, "day(s)", "FREQ=DAILY;INTERVAL=1;UNTIL=99991231T235959", false},
        {-5, "HOURS", "FREQ=HOURLY;INTERVAL=1;UNTIL=99991231T235959", false},
        {3, "", "FREQ=DAILY;INTERVAL=1;UNTIL=99991231T235959", true},
        {3, "fortnights", "FREQ=DAILY;INTERVAL=1;UNTIL=99991231T235959", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const EventRecurrence r = eventRecurrence(customTask(c.every, c.unit));
        EXPECT_EQ(r.rule, c.rule);
        EXPECT_EQ(r.invalidUnits, c.invalid);
        EXPECT_EQ(r.start, (Moment{dayCountOf(2026, 1, 31), timeValueOf(9, 0, 0, 0)}));
        EXPECT_TRUE(r.extras.empty());
    }
}

TEST(CalendarExport, TextValuesAreEscapedAndLinesFolded) {
    // Comma, semicolon and backslash each get a backslash, CR LF becomes \n, and the control byte
    // 0x01 is dropped.
    EXPECT_EQ(calendarTextValue("a,b;c\\d\r\ne\x01"), "a\\,b\\;c\\\\d\\ne");
    EXPECT_EQ(calendarTextValue("caf\xe9"), "caf\xc3\xa9") << "Latin-1 read as such";

    EXPECT_EQ(foldedLine("SUMMARY:short"), "SUMMARY:short\r\n");
    // 8 + 67 + 2 = 77 octets: the first line keeps 75 octets, and the rest goes on a continuation
    // line that begins with a blank.
    const std::string line = "SUMMARY:" + std::string(67, 'x') + "yz";  // 77 octets
    EXPECT_EQ(foldedLine(line), "SUMMARY:" + std::string(67, 'x') + "\r\n yz\r\n");
    // A two-octet character never straddles the fold.
    const std::string wide = "SUMMARY:" + std::string(66, 'x') + "\xc3\xa9";  // 76 octets
    // 8 + 66 = 74 octets leave room for one more, but the two-octet character would make 76, so it
    // moves whole to the next line.
    EXPECT_EQ(foldedLine(wide), "SUMMARY:" + std::string(66, 'x') + "\r\n \xc3\xa9\r\n");
}

}  // namespace
}  // namespace chronoly::ctl
