#pragma once
// The field types of query by example and the eighteen ways a field can be
// compared. A window gives each searchable field a field type; the type
// decides which match types the match-type window offers and which one a
// field gets when the user types a criterion into it.

#include <array>
#include <string_view>

namespace chronoly {

enum class SearchFieldType { String = 1, Number, Picture, Date, Text, Check, Option };

enum class MatchType {
    Ignore = 0,
    Equals,
    NotEquals,
    MoreThan,
    LessThan,
    MoreOrEqual,
    LessOrEqual,
    InsideRange,
    OutsideRange,
    BeginsWith,
    EndsWith,
    Contains,
    NotContains,
    MonthOfYear,  // in this month of each year
    DayOfMonth,   // on this day of each month
    Year,         // in this year
    MonthDay,     // on this month + day
    YearMonth,    // in this year + month
};

inline constexpr int kMatchTypeCount = 18;

inline constexpr std::array<SearchFieldType, 7> kSearchFieldTypes = {
    SearchFieldType::String, SearchFieldType::Number, SearchFieldType::Picture,
    SearchFieldType::Date,   SearchFieldType::Text,   SearchFieldType::Check,
    SearchFieldType::Option};

// "STRING", "NUMBER", ... as the match-type window's caption names them.
std::string_view fieldTypeName(SearchFieldType type);

bool offersMatchType(SearchFieldType field, MatchType match);

// The choice in the match-type window, with its mnemonic ("&Equals this").
std::string_view matchTypeChoice(MatchType match);

// What the indicator beside a field shows: one character, either a
// mathematical sign (the old Symbol-font bytes as Unicode) or a plain
// letter for the date-part types; empty for Ignore.
struct MatchSymbol {
    std::string_view text;  // UTF-8
    bool sign = false;      // true for the signs, false for the letters
};
MatchSymbol matchTypeSymbol(MatchType match);

// The match type a field gets when a criterion is typed into it while its
// match type is still Ignore.
MatchType defaultMatchType(SearchFieldType field);

// Types 7 and 8 need an upper limit as well as the criterion.
inline bool needsUpperLimit(MatchType match) {
    return match == MatchType::InsideRange || match == MatchType::OutsideRange;
}

}  // namespace chronoly
