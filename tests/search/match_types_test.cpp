/*
 * Checks the match-type tables: which numbered match types each search field type offers, the menu
 * text and symbol of each type, and the default type for a criterion typed into a field. Offers
 * are written as sets of numbers, so a change to any field type's list shows up as a named field
 * and number. The same holds for a change to the total count of types.
 */
#include "search/match_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace chronoly {
namespace {

// Each field type's offered match types, as numbers.
struct Offer {
    SearchFieldType field;
    std::set<int> offered;
};

// Returns the numbers from `from` to `to`, both included; for example, range(0, 2) gives {0, 1,
// 2}.
std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

// Takes a by value, so the union is built on the copy and returned without changing the caller's
// set.
std::set<int> joined(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST(MatchTypes, EachFieldTypeOffersItsOwnMatchTypesAndNoOthers) {
    const Offer offers[] = {
        {SearchFieldType::String, range(0, 12)},
        {SearchFieldType::Number, range(0, 8)},
        {SearchFieldType::Picture, range(0, 10)},
        {SearchFieldType::Date, joined(range(0, 8), range(13, 17))},
        {SearchFieldType::Text, joined(range(0, 2), range(9, 12))},
        {SearchFieldType::Check, range(0, 2)},
        {SearchFieldType::Option, range(0, 2)},
    };
    for (const Offer& o : offers) {
        // Each type number is checked both ways, so a type that is offered but not listed fails
        // just as a listed type that is not offered does.
        for (int n = 0; n < kMatchTypeCount; ++n) {
            EXPECT_EQ(offersMatchType(o.field, static_cast<MatchType>(n)), o.offered.contains(n))
                << fieldTypeName(o.field) << " type " << n;
        }
        // The number one past the last type must never be offered, which pins kMatchTypeCount as
        // the upper bound.
        EXPECT_FALSE(offersMatchType(o.field, static_cast<MatchType>(kMatchTypeCount)));
    }
}

TEST(MatchTypes, NamesChoicesAndSymbols) {
    EXPECT_EQ(fieldTypeName(SearchFieldType::String), "STRING");
    EXPECT_EQ(fieldTypeName(SearchFieldType::Option), "OPTION");
    struct Row {
        int type;
        std::string choice;
        std::string symbol;
        bool sign;
    };
    // Types 3 and 4 have no row here. sign is true for the operator symbols and false for the
    // letters that the date-part types use.
    const Row rows[] = {
        {0, "&Ignore this field", "", false},
        {1, "&Equals this", "=", true},
        {2, "&Does not equal this", "\u2260", true},
        {5, "More &than or equal to this", "\u2265", true},
        {6, "Less t&han or equal to this", "\u2264", true},
        {7, "Inside &range starting with this", "\u2194", true},
        {8, "&Outside range starting with this", "\u25CA", true},
        {9, "&Begins with this", "\u2192", true},
        {10, "E&nds with this", "\u2190", true},
        {11, "&Contains this", "\u2227", true},
        {12, "Doe&s not contain this", "\u2228", true},
        {13, "I&n this month of each year", "m", false},
        {14, "On this d&ay of each month", "d", false},
        {15, "In this &year", "y", false},
        {16, "On thi&s month + day", "M", false},
        {17, "I&n this year + month", "Y", false},
    };
    for (const Row& r : rows) {
        const auto type = static_cast<MatchType>(r.type);
        EXPECT_EQ(matchTypeChoice(type), r.choice) << r.type;
        EXPECT_EQ(matchTypeSymbol(type).text, r.symbol) << r.type;
        EXPECT_EQ(matchTypeSymbol(type).sign, r.sign) << r.type;
    }
}

TEST(MatchTypes, DefaultMatchTypeOfATypedCriterion) {
    for (SearchFieldType f : kSearchFieldTypes) {
        // String fields default to BeginsWith, Text fields to Contains and every other type to
        // Equals; each default must also be a type the field offers.
        const MatchType expected = f == SearchFieldType::String ? MatchType::BeginsWith
                                   : f == SearchFieldType::Text ? MatchType::Contains
                                                                : MatchType::Equals;
        EXPECT_EQ(defaultMatchType(f), expected) << fieldTypeName(f);
        EXPECT_TRUE(offersMatchType(f, defaultMatchType(f)));
    }
}

}  // namespace
}  // namespace chronoly
