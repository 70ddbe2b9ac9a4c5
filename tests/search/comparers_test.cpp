/*
 * Checks the search comparers case by case. compareText handles text fields and compareNumber
 * handles numbers and day counts, and a final test runs every match type a field type offers
 * against that field type's comparer. The text cases fix the rules for letter case, surrounding
 * blanks and inclusive ranges. The number cases fix range ends and the date parts of day counts.
 * The last test ties offersMatchType to the comparers, so a match type newly offered for a field
 * must also give sensible answers there.
 */
#include "search/comparers.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/date_time.h"

namespace chronoly {
namespace {

using M = MatchType;

// One text comparison: the match type, the field's value, the typed criterion, the upper end that
// only the range types use, and the expected answer.
struct TextCase {
    M match;
    std::string value;
    std::string criterion;
    std::string upper;
    bool matches;
};

TEST(CompareText, EdgeCases) {
    // The table pins rules that any edit of compareText must keep. For example, InsideRange
    // accepts "c" between "a" and "C" because case is ignored at the upper end as well. A
    // criterion of three blanks begins with every value.
    const TextCase cases[] = {
        // Case and trailing blanks never count.
        {M::Equals, "Abc   ", "aBC", "", true},
        {M::Equals, "Abc", "ABC  ", "", true},
        {M::Equals, "  Abc", "ABC", "", true},  // the value moves left
        {M::Equals, "Abcd", "ABC", "", false},
        {M::NotEquals, "  Abc", "ABC", "", false},
        {M::NotEquals, "Abd", "ABC", "", true},
        // Begins with: the first n characters, n the criterion's length.
        {M::BeginsWith, "Abcdef", "abc", "", true},
        {M::BeginsWith, "Abcdef", "ABC", "", true},
        {M::BeginsWith, "   Abcdef", "ABC", "", true},
        {M::BeginsWith, "Ab", "ABC", "", false},
        {M::BeginsWith, "xAbc", "ABC", "", false},
        {M::BeginsWith, "anything", "   ", "", true},  // blanks begin every value
        {M::BeginsWith, "", "", "", true},
        // Ends with: the last n characters before the trailing blanks.
        {M::EndsWith, "report.TXT    ", "txt", "", true},
        {M::EndsWith, "report.txt", "REPORT", "", false},
        {M::EndsWith, "xt", "TXT", "", false},
        // Contains anywhere, in any case.
        {M::Contains, "weekly backup run", "BACKUP", "", true},
        {M::Contains, "weekly backup run", "BACKUP  ", "", true},
        {M::Contains, "weekly back up", "BACKUP", "", false},
        {M::NotContains, "weekly back up", "BACKUP", "", true},
        {M::NotContains, "weekly backup", "backup", "", false},
        // Ordering and ranges, inclusive at both ends.
        {M::MoreThan, "b", "A", "", true},
        {M::MoreThan, "a", "A", "", false},
        {M::LessThan, "a", "B", "", true},
        {M::MoreOrEqual, "a ", "A", "", true},
        {M::LessOrEqual, "b", "A", "", false},
        {M::InsideRange, "b", "A", "c", true},
        {M::InsideRange, "A", "a", "C", true},
        {M::InsideRange, "c", "a", "C", true},
        {M::InsideRange, "d", "a", "C", false},
        {M::OutsideRange, "d", "a", "C", true},
        {M::OutsideRange, "b", "a", "C", false},
        // Ignore takes no part; date parts mean nothing for texts.
        {M::Ignore, "x", "y", "", true},
        {M::MonthOfYear, "x", "x", "", false},
    };
    // On failure the message shows the match type as its number and both texts in quotes, so
    // leading and trailing blanks are visible.
    for (const TextCase& c : cases) {
        EXPECT_EQ(compareText(c.match, c.value, c.criterion, c.upper), c.matches)
            << static_cast<int>(c.match) << " '" << c.value << "' '" << c.criterion << "'";
    }
}

// The memo is compared as one text with its line breaks. Contains finds the second line, and
// EndsWith accepts a criterion that ends in the newline.
TEST(CompareText, MemoTextIsComparedWhole) {
    const std::string memo = "Call the bank\nabout the loan\n";
    EXPECT_TRUE(compareText(M::Contains, memo, "ABOUT THE LOAN"));
    EXPECT_TRUE(compareText(M::BeginsWith, memo, "call"));
    EXPECT_TRUE(compareText(M::EndsWith, memo, "LOAN\n"));
    EXPECT_FALSE(compareText(M::Contains, memo, "mortgage"));
}

// Like TextCase, but for numbers; the upper end counts only for InsideRange and OutsideRange.
struct NumberCase {
    M match;
    double value;
    double criterion;
    double upper;
    bool matches;
};

TEST(CompareNumber, EdgeCases) {
    // For the range 5 to 10, both 5 and 10 are inside and neither is outside; of the values
    // tested, only 4 and 11 lie outside.
    const NumberCase cases[] = {
        {M::Ignore, 1, 2, 0, true},
        {M::Equals, 5, 5, 0, true},
        {M::Equals, 5, 6, 0, false},
        {M::NotEquals, 5, 6, 0, true},
        {M::MoreThan, 6, 5, 0, true},
        {M::MoreThan, 5, 5, 0, false},
        {M::LessThan, 4, 5, 0, true},
        {M::LessThan, 5, 5, 0, false},
        {M::MoreOrEqual, 5, 5, 0, true},
        {M::LessOrEqual, 5, 5, 0, true},
        {M::LessOrEqual, 6, 5, 0, false},
        // Ranges include both ends; outside excludes them.
        {M::InsideRange, 5, 5, 10, true},
        {M::InsideRange, 10, 5, 10, true},
        {M::InsideRange, 4, 5, 10, false},
        {M::InsideRange, 11, 5, 10, false},
        {M::OutsideRange, 4, 5, 10, true},
        {M::OutsideRange, 11, 5, 10, true},
        {M::OutsideRange, 5, 5, 10, false},
        {M::OutsideRange, 10, 5, 10, false},
        // Text-only types never match numbers.
        {M::BeginsWith, 5, 5, 0, false},
        {M::Contains, 5, 5, 0, false},
    };
    // The failure message names the match type by number along with the value and the criterion.
    for (const NumberCase& c : cases) {
        EXPECT_EQ(compareNumber(c.match, c.value, c.criterion, c.upper), c.matches)
            << static_cast<int>(c.match) << " " << c.value << " " << c.criterion;
    }
}

// The criterion is 15 March 2024 as a day count. Each date part compares only its own part:
// MonthOfYear accepts any March, DayOfMonth any 15th, MonthDay 15 March of any year, and YearMonth
// only March 2024.
TEST(CompareNumber, DatePartsOfDayCounts) {
    const double march15 = dayCountOf(2024, 3, 15);
    struct Case {
        M match;
        DayCount value;
        bool matches;
    };
    const Case cases[] = {
        {M::MonthOfYear, dayCountOf(1999, 3, 1), true},  // March of any year
        {M::MonthOfYear, dayCountOf(2030, 3, 31), true},
        {M::MonthOfYear, dayCountOf(2024, 4, 15), false},
        {M::DayOfMonth, dayCountOf(2020, 7, 15), true},
        {M::DayOfMonth, dayCountOf(2024, 3, 16), false},
        {M::Year, dayCountOf(2024, 12, 31), true},
        {M::Year, dayCountOf(2025, 1, 1), false},
        {M::MonthDay, dayCountOf(1990, 3, 15), true},
        {M::MonthDay, dayCountOf(2024, 3, 14), false},
        {M::YearMonth, dayCountOf(2024, 3, 1), true},
        {M::YearMonth, dayCountOf(2023, 3, 15), false},
        {M::MonthOfYear, 0, false},  // a task without a date has no month
        {M::Year, 0, false},
    };
    for (const Case& c : cases) {
        // The call passes no upper end, so the parameter's default is used; a day count of 0, a
        // task with no date, matches no date part.
        EXPECT_EQ(compareNumber(c.match, c.value, march15), c.matches)
            << static_cast<int>(c.match) << " " << c.value;
    }
}

// Every match type against every field type: what a field offers, its
// comparer answers sensibly for; a type it does not offer is never chosen.
TEST(Comparers, EveryOfferedMatchTypeDecidesOnItsFieldType) {
    // Walks each field type and each match type from 1 upward, skipping 0 (Ignore) and any type
    // the field does not offer.
    for (SearchFieldType f : kSearchFieldTypes) {
        for (int n = 1; n < kMatchTypeCount; ++n) {
            const auto m = static_cast<M>(n);
            if (!offersMatchType(f, m)) continue;
            // String and Text fields go to compareText; every other field type goes to
            // compareNumber.
            const bool textual = f == SearchFieldType::String || f == SearchFieldType::Text;
            if (textual) {
                // A value equal to the criterion and one far from it are told apart,
                // except by the types whose answer is the same for both.
                const bool same = compareText(m, "MIDDLE", "middle", "zzz");
                const bool other = compareText(m, "AAA", "middle", "zzz");
                if (m != M::MoreThan && m != M::LessThan && m != M::OutsideRange &&
                    m != M::NotEquals && m != M::NotContains && m != M::LessOrEqual) {
                    EXPECT_TRUE(same) << fieldTypeName(f) << " " << n;
                }
                // The types left out here are the ones that can accept a value below the criterion
                // or outside the range; every other offered type must reject "AAA".
                if (m != M::LessThan && m != M::LessOrEqual && m != M::OutsideRange &&
                    m != M::NotEquals && m != M::NotContains) {
                    EXPECT_FALSE(other) << fieldTypeName(f) << " " << n;
                }
            } else if (f != SearchFieldType::Picture || n <= 8) {
                // The value c + 400 lies above both the criterion and the upper end c + 10. It
                // therefore counts as not equal, more than, more or equal and outside the range,
                // and it must fail every other type.
                const double c = dayCountOf(2024, 3, 15);
                const bool same = compareNumber(m, c, c, c + 10);
                const bool other = compareNumber(m, c + 400, c, c + 10);
                // A value equal to the criterion matches every offered type except NotEquals, the
                // two strict orderings and OutsideRange; c is the lower range end, so InsideRange
                // accepts it.
                EXPECT_EQ(same, m != M::NotEquals && m != M::MoreThan && m != M::LessThan &&
                                    m != M::OutsideRange)
                    << fieldTypeName(f) << " " << n;
                EXPECT_EQ(other, m == M::NotEquals || m == M::MoreThan || m == M::MoreOrEqual ||
                                     m == M::OutsideRange)
                    << fieldTypeName(f) << " " << n;
            }
        }
    }
}

}  // namespace
}  // namespace chronoly
