/*
 * Describes the match types a search field can use. kInfo gives each type's menu choice and list
 * symbol, indexed by its enum value. offersMatchType limits the types by field type, and
 * defaultMatchType picks the starting one. Values outside the table give an empty choice, an empty
 * symbol and no offer, so nothing reads past the table.
 */
#include "search/match_types.h"

namespace chronoly {

namespace {

struct MatchTypeInfo {
    std::string_view choice;
    MatchSymbol symbol;
};

// In match-type order. The signs are the glyphs the old Symbol-font bytes
// stood for (0x3D, 0xB9, 0x3E, 0x3C, 0xB3, 0xA3, 0xAB, 0xE0, 0xAE, 0xAC,
// 0xD9, 0xDA); they are in DejaVu Sans, which every desktop here has.
constexpr std::array<MatchTypeInfo, kMatchTypeCount> kInfo = {{
    {"&Ignore this field", {"", false}},
    {"&Equals this", {"=", true}},
    {"&Does not equal this", {"\u2260", true}},
    {"&More than this", {">", true}},
    {"&Less than this", {"<", true}},
    {"More &than or equal to this", {"\u2265", true}},
    {"Less t&han or equal to this", {"\u2264", true}},
    {"Inside &range starting with this", {"\u2194", true}},
    {"&Outside range starting with this", {"\u25CA", true}},
    {"&Begins with this", {"\u2192", true}},
    {"E&nds with this", {"\u2190", true}},
    {"&Contains this", {"\u2227", true}},
    {"Doe&s not contain this", {"\u2228", true}},
    {"I&n this month of each year", {"m", false}},
    {"On this d&ay of each month", {"d", false}},
    {"In this &year", {"y", false}},
    {"On thi&s month + day", {"M", false}},
    {"I&n this year + month", {"Y", false}},
}};

int number(MatchType match) { return static_cast<int>(match); }

}  // namespace

std::string_view fieldTypeName(SearchFieldType type) {
    switch (type) {
        case SearchFieldType::String:
            return "STRING";
        case SearchFieldType::Number:
            return "NUMBER";
        case SearchFieldType::Picture:
            return "PICTURE";
        case SearchFieldType::Date:
            return "DATE";
        case SearchFieldType::Text:
            return "TEXT";
        case SearchFieldType::Check:
            return "CHECK";
        case SearchFieldType::Option:
            return "OPTION";
    }
    // Reached only for a value outside the enum.
    return "";
}

bool offersMatchType(SearchFieldType field, MatchType match) {
    const int n = number(match);
    // Numbers follow kInfo: Equals is 1 through Outside range 8, Begins with 9 through Does not
    // contain 12, and the date parts 13 to 17.
    if (n < 0 || n >= kMatchTypeCount) return false;
    switch (field) {
        case SearchFieldType::String:
            return n <= 12;
        case SearchFieldType::Number:
            return n <= 8;
        case SearchFieldType::Picture:
            // Pictures go up to Ends with, without Contains.
            return n <= 10;
        case SearchFieldType::Date:
            return n <= 8 || n >= 13;
        case SearchFieldType::Text:
            // Memos get Ignore, equality and the four substring types, but no ordering.
            return n <= 2 || (n >= 9 && n <= 12);
        case SearchFieldType::Check:
        case SearchFieldType::Option:
            return n <= 2;
    }
    return false;
}

std::string_view matchTypeChoice(MatchType match) {
    const int n = number(match);
    return n >= 0 && n < kMatchTypeCount ? kInfo[static_cast<std::size_t>(n)].choice : "";
}

MatchSymbol matchTypeSymbol(MatchType match) {
    const int n = number(match);
    return n >= 0 && n < kMatchTypeCount ? kInfo[static_cast<std::size_t>(n)].symbol
                                         : MatchSymbol{};
}

// Strings start at Begins with and memos at Contains; every other field type starts at Equals.
MatchType defaultMatchType(SearchFieldType field) {
    switch (field) {
        case SearchFieldType::String:
            return MatchType::BeginsWith;
        case SearchFieldType::Text:
            return MatchType::Contains;
        default:
            return MatchType::Equals;
    }
}

}  // namespace chronoly
