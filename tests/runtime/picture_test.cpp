/*
 * Checks the picture module: reading "@" tokens into Picture values, then formatting and parsing
 * numbers, texts, dates and times against those pictures. Most tests walk a table of cases and
 * wrap each one in SCOPED_TRACE, so a failure names its token and input. The round-trip tests feed
 * each formatted text back into the matching parse function and expect the same value, and then
 * the same text again. The last test checks that every format and parse function refuses a picture
 * of another kind.
 */
#include "runtime/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace chronoly {
namespace {

// These are the extremes of long long. With them, the tests check that a width of 20 holds every
// value and that text one past either end is rejected instead of wrapping.
constexpr long long kMin = std::numeric_limits<long long>::min();
constexpr long long kMax = std::numeric_limits<long long>::max();

// Reads a token that the tables expect to be valid. A bad token fails the test through EXPECT_TRUE
// but still returns a default Picture, so the loop goes on to the remaining cases instead of
// throwing from value().
Picture picture(std::string_view token) {
    const auto parsed = Picture::fromToken(token);
    EXPECT_TRUE(parsed.has_value()) << token;
    return parsed.value_or(Picture{});
}

// Builds the token from a layout number, so 4 gives "@d4". The tests loop over 1..18 for dates and
// 1..6 for times, the only numbers the token tests accept.
Picture datePicture(int number) { return picture("@d" + std::to_string(number)); }
Picture timePicture(int number) { return picture("@t" + std::to_string(number)); }

// ---------------------------------------------------------------------------
// Tokens

struct TokenCase {
    std::string_view token;
    Picture expected;
};

using Kind = Picture::Kind;

// Each expected Picture lists the kind, the width and the layout number (0 for texts and numbers),
// then three flags. A minus after n sets the first flag, a leading 0 sets the second, and an
// upper-case N sets the third. A date or time width is the longest text its layout can show:
// "September 30, 2026" is 18 characters, so @d4 has width 18.
const TokenCase kValidTokens[] = {
    {"@s20", {Kind::Text, 20, 0, false, false, false}},
    {"@s9999", {Kind::Text, 9999, 0, false, false, false}},
    {"@n2", {Kind::Number, 2, 0, false, false, false}},
    {"@n13", {Kind::Number, 13, 0, false, false, false}},
    {"@n-13", {Kind::Number, 13, 0, true, false, false}},
    {"@n04", {Kind::Number, 4, 0, false, true, false}},
    {"@n-04", {Kind::Number, 4, 0, true, true, false}},
    {"@N3", {Kind::Number, 3, 0, false, false, true}},
    {"@N-5", {Kind::Number, 5, 0, true, false, true}},
    {"@n10", {Kind::Number, 10, 0, false, false, false}},
    {"@d1", {Kind::Date, 8, 1, false, false, false}},     // "12/31/26"
    {"@d4", {Kind::Date, 18, 4, false, false, false}},    // "September 30, 2026"
    {"@d11", {Kind::Date, 6, 11, false, false, false}},   // "261231"
    {"@d18", {Kind::Date, 17, 18, false, false, false}},  // "September 30 2026"
    {"@t1", {Kind::Time, 5, 1, false, false, false}},     // "23:59"
    {"@t3", {Kind::Time, 7, 3, false, false, false}},     // "11:59PM"
    {"@t6", {Kind::Time, 10, 6, false, false, false}},    // "11:59:59PM"
};

// Comparing whole optionals checks every Picture field at once, and it also fails if the token is
// rejected.
TEST(PictureToken, ReadsEveryForm) {
    for (const auto& c : kValidTokens) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(Picture::fromToken(c.token), std::optional<Picture>(c.expected));
    }
}

// Rejected forms include: a missing or zero width, a leading zero on a text width, a text width
// above 9999, stray letters or blanks, a plus sign or a doubled minus, the wrong letter case for
// s, d and t, zero-filled N, and layout numbers that are outside 1..18 for dates and 1..6 for
// times or that carry a leading zero.
TEST(PictureToken, RejectsMalformedTokens) {
    constexpr std::string_view kMalformed[] = {
        "",      "@",    "s20",   "@s",      "@n",   "@n-",  "@n0",   "@n-0",  "@n00", "@n004",
        "@s05",  "@s0",  "@s-5",  "@s10000", "@s1a", "@s 5", " @s20", "@s20 ", "@n+3", "@n--3",
        "@n0-3", "@N03", "@N-03", "@x3",     "@S3",  "@D3",  "@T1",   "@d",    "@d0",  "@d19",
        "@d01",  "@d-1", "@d1x",  "@t",      "@t0",  "@t7",  "@t-1",  "@@n3",  "n3",
    };
    for (std::string_view token : kMalformed) {
        // The quotes make an empty token, or one padded with blanks, visible in the failure
        // message.
        EXPECT_EQ(Picture::fromToken(token), std::nullopt) << '"' << token << '"';
    }
}

// ---------------------------------------------------------------------------
// Numbers

struct NumberFormatCase {
    std::string_view token;
    long long value;
    std::string_view expected;
};

// The width counts every character, the minus sign included. A plain @n right-aligns with spaces,
// 0 fills with zeros after the sign, and N does not pad at all. A value that does not fit shows as
// width hashes, and so does a negative in a picture without the minus. Example: -1000 needs five
// characters, so @n-4 gives "####". kMin needs exactly 20 characters, so @n-20 shows it and @n-13
// gives 13 hashes. kMax has 19 digits, so @n20 adds one leading space.
const NumberFormatCase kNumberFormats[] = {
    {"@n4", 7, "   7"},
    {"@n4", 0, "   0"},
    {"@n4", 9999, "9999"},
    {"@n4", 10000, "####"},           // too wide
    {"@n4", -7, "####"},              // no room for a sign in this picture
    {"@n10", 1234567, "   1234567"},  // no thousands separators
    {"@n04", 7, "0007"},
    {"@n04", 2026, "2026"},
    {"@n04", 12345, "####"},
    {"@n-4", -7, "  -7"},
    {"@n-4", -999, "-999"},
    {"@n-4", -1000, "####"},  // the minus takes one of the four
    {"@n-4", 1234, "1234"},
    {"@n-04", -7, "-007"},  // the sign goes before the zeros
    {"@N3", 5, "5"},
    {"@N3", 100, "100"},
    {"@N3", 1000, "###"},
    {"@N-3", -12, "-12"},
    {"@n-13", kMin, "#############"},
    {"@n-20", kMin, "-9223372036854775808"},
    {"@n20", kMax, " 9223372036854775807"},
};

TEST(PictureNumber, Formats) {
    for (const auto& c : kNumberFormats) {
        // The trace holds both the token and the value, because one token appears in several
        // cases.
        SCOPED_TRACE(testing::Message() << c.token << " " << c.value);
        EXPECT_EQ(formatNumber(picture(c.token), c.value), c.expected);
    }
}

// An expected value of nullopt means the text must be rejected, not read as zero.
struct NumberParseCase {
    std::string_view token;
    std::string_view text;
    std::optional<long long> expected;
};

// Empty or blank text reads as 0, and blanks and tabs around the digits are trimmed. Leading zeros
// are accepted while the whole text still fits the width: "0007" fits a width of 4, but "00007"
// has five characters. Only digits are allowed, plus, with @n-, one minus directly before them.
// Plus signs, commas, decimal points and inner blanks fail. Text past the long long range, such as
// kMax plus one, is rejected rather than wrapped.
const NumberParseCase kNumberParses[] = {
    {"@n4", "", 0},
    {"@n4", "   ", 0},
    {"@n4", "7", 7},
    {"@n4", " 42\t", 42},
    {"@n4", "0007", 7},
    {"@n4", "00007", std::nullopt},  // more characters than the field has
    {"@n4", "12345", std::nullopt},
    {"@n4", "-7", std::nullopt},  // negatives need @n-
    {"@n4", "+7", std::nullopt},
    {"@n4", "1a", std::nullopt},
    {"@n4", "a1", std::nullopt},
    {"@n4", "1 2", std::nullopt},
    {"@n5", "1,234", std::nullopt},
    {"@n4", "1.5", std::nullopt},
    {"@n-4", "-7", -7},
    {"@n-4", "-999", -999},
    {"@n-4", "-0", 0},
    {"@n-4", "-1000", std::nullopt},
    {"@n-4", "-", std::nullopt},
    {"@n-4", "--1", std::nullopt},
    {"@n-4", "7-", std::nullopt},
    {"@n-4", "- 7", std::nullopt},
    {"@n-13", "-123456789012", -123456789012},
    {"@n-13", "-1234567890123", std::nullopt},
    {"@n13", "1234567890123", 1234567890123},
    {"@n04", "2026", 2026},
    {"@N3", "100", 100},
    {"@n20", "9223372036854775807", kMax},
    {"@n20", "9223372036854775808", std::nullopt},
    {"@n20", "99999999999999999999", std::nullopt},
    {"@n-20", "-9223372036854775808", kMin},
    {"@n-20", "-9223372036854775809", std::nullopt},
};

TEST(PictureNumber, Parses) {
    for (const auto& c : kNumberParses) {
        SCOPED_TRACE(testing::Message() << c.token << " \"" << c.text << '"');
        // Comparing with an optional makes a rejected text and a wrong number both show up as
        // mismatches.
        EXPECT_EQ(parseNumber(picture(c.token), c.text), c.expected);
    }
}

// Every value that a picture can show must parse back to itself. This holds across padding, zero
// fill, the minus flag and both ends of long long.
TEST(PictureNumber, WhatIsShownReadsBackAsTheSameValue) {
    constexpr std::string_view kTokens[] = {"@n2",   "@n5", "@n-13", "@n04",
                                            "@n-06", "@N3", "@N-4",  "@n-20"};
    constexpr long long kValues[] = {0, 1, 9, 10, 99, 100, 12345, -1, -42, -99999, kMax, kMin};
    for (std::string_view token : kTokens) {
        const Picture p = picture(token);
        for (long long value : kValues) {
            SCOPED_TRACE(testing::Message() << token << " " << value);
            const std::string shown = formatNumber(p, value);
            // Hashes stand for a value that did not fit, so they have no value to read back. For
            // example, @n2 with 100 gives "##" and is skipped, while @n-20 with kMin gives the
            // full 20 characters and must read back as kMin.
            if (shown.find('#') != std::string::npos) continue;
            EXPECT_EQ(parseNumber(p, shown), value);
        }
    }
}

// ---------------------------------------------------------------------------
// Texts

TEST(PictureText, FormatCutsToTheWidthInCharacters) {
    struct Case {
        std::string_view token, text, expected;
    };
    constexpr Case kCases[] = {
        {"@s5", "Chronoly", "Chron"},
        {"@s20", "abc", "abc"},              // not padded
        {"@s3", "h\u00e9llo", "h\u00e9l"},   // é is two bytes, one character
        {"@s1", "\u00e9t\u00e9", "\u00e9"},  // never cut inside a character
        {"@s3", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatText(picture(c.token), c.text), c.expected);
    }
}

TEST(PictureText, ParseRejectsWhatIsTooLong) {
    struct Case {
        std::string_view token, text;
        std::optional<std::string> expected;
    };
    const Case kCases[] = {
        {"@s5", "Chron", "Chron"},
        {"@s5", "  Chron\t", "Chron"},
        {"@s5", "", ""},
        {"@s5", "a b", "a b"},
        {"@s5", "Chrono", std::nullopt},
        {"@s5", "h\u00e9llo", "h\u00e9llo"},  // five characters, six bytes
        {"@s4", "h\u00e9llo", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseText(picture(c.token), c.text), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Dates

struct Ymd {
    int year, month, day;
};

// Converts to a DayCount so that expectations compare day counts, not texts.
DayCount days(Ymd d) { return dayCountOf(d.year, d.month, d.day); }

// kDateLayouts is indexed from 0 while layout numbers start at 1, hence number - 1. In
// kDateFormats, layouts 13 to 16 are the ones shown without a day.
bool layoutHasDay(int number) {
    const std::string_view layout = kDateLayouts[number - 1];
    return layout.find("Dd") != layout.npos || layout.find("dd") != layout.npos;
}

// A four-digit year decides which dates can round-trip: two-digit years read back only within
// 1980..2079.
bool layoutHasLongYear(int number) {
    return kDateLayouts[number - 1].find("yyyy") != std::string_view::npos;
}

// Each layout shown for a date whose month and day have one digit, and for
// one with the longest month name and two-digit day.
struct DateFormatCase {
    int number;
    std::string_view early;  // 5 January 2026
    std::string_view late;   // 30 September 1999
};

// The early date shows which fields a layout pads. Layout 1 pads the day but not the month
// ("1/05/26"), layout 5 does the reverse ("5/01/26"), and the digit-only layouts 11 and 12 pad
// everything. Layouts 3, 7 and 8 use three-letter month names; layouts 4, 17 and 18 use full
// names.
constexpr DateFormatCase kDateFormats[] = {
    {1, "1/05/26", "9/30/99"},
    {2, "1/05/2026", "9/30/1999"},
    {3, "Jan 5, 2026", "Sep 30, 1999"},
    {4, "January 5, 2026", "September 30, 1999"},
    {5, "5/01/26", "30/09/99"},
    {6, "5/01/2026", "30/09/1999"},
    {7, "5 Jan 26", "30 Sep 99"},
    {8, "5 Jan 2026", "30 Sep 1999"},
    {9, "26/01/05", "99/09/30"},
    {10, "2026/01/05", "1999/09/30"},
    {11, "260105", "990930"},
    {12, "20260105", "19990930"},
    {13, "1/26", "9/99"},
    {14, "1/2026", "9/1999"},
    {15, "26/01", "99/09"},
    {16, "2026/01", "1999/09"},
    {17, "5 January 2026", "30 September 1999"},
    {18, "January 5 2026", "September 30 1999"},
};

TEST(PictureDate, FormatsEveryLayout) {
    for (const auto& c : kDateFormats) {
        SCOPED_TRACE(testing::Message() << "@d" << c.number);
        const Picture p = datePicture(c.number);
        EXPECT_EQ(formatDate(p, days({2026, 1, 5})), c.early);
        EXPECT_EQ(formatDate(p, days({1999, 9, 30})), c.late);
        // The late date has the widest fields, so it must still fit the width its token declares.
        EXPECT_LE(c.late.size(), static_cast<std::size_t>(p.width));
    }
}

TEST(PictureDate, FormatsEveryMonthName) {
    constexpr std::string_view kNames[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    for (int month = 1; month <= 12; ++month) {
        const std::string name(kNames[month - 1]);
        SCOPED_TRACE(name);
        // @d4 shows the full name, and @d8 shows its first three letters with an unpadded day.
        EXPECT_EQ(formatDate(datePicture(4), days({2026, month, 1})), name + " 1, 2026");
        EXPECT_EQ(formatDate(datePicture(8), days({2026, month, 1})),
                  "1 " + name.substr(0, 3) + " 2026");
    }
}

TEST(PictureDate, FormatsNoDateEmptyAndImpossibleCountsAsHashes) {
    // The day after 31 December 9999 lies past the last date these pictures show.
    const DayCount pastTheEnd = days({9999, 12, 31}) + 1;
    for (int number = 1; number <= 18; ++number) {
        SCOPED_TRACE(testing::Message() << "@d" << number);
        const Picture p = datePicture(number);
        const std::string hashes(static_cast<std::size_t>(p.width), '#');
        // A count of 0 means no date and shows as empty text. Counts before that, or past the last
        // day, fill the whole width with hashes instead of showing a wrong date.
        EXPECT_EQ(formatDate(p, 0), "");
        EXPECT_EQ(formatDate(p, -1), hashes);
        EXPECT_EQ(formatDate(p, pastTheEnd), hashes);
    }
}

// Month names differ in length, so every day of one year is tried against each layout. ASSERT_LE
// ends the whole test at the first text that overflows.
TEST(PictureDate, EveryDayOfTheYearFitsTheWidth) {
    for (int number = 1; number <= 18; ++number) {
        const Picture p = datePicture(number);
        for (DayCount d = days({2026, 1, 1}); d <= days({2026, 12, 31}); ++d) {
            const std::string shown = formatDate(p, d);
            ASSERT_LE(shown.size(), static_cast<std::size_t>(p.width)) << shown;
        }
    }
}

struct DateParseCase {
    int number;
    std::string_view text;
    std::optional<Ymd> expected;
};

// Two-digit years 00..79 read as 2000..2079 and 80..99 as 1980..1999. A four-digit year must have
// exactly four digits and lie from 1801 to 9999. Numeric day and month fields take at most two
// digits. A leading or trailing separator fails, and so does ":". Month names need a separator
// after them and may be any prefix, at least three letters long, of the full name, so "Sept" reads
// but "Jab" and "Ja" do not. 29 February reads in 2000 but not in 1900.
const DateParseCase kDateParses[] = {
    // Separators: the layout's own, any other of / - . space comma, repeated.
    {1, "1/5/26", Ymd{2026, 1, 5}},
    {1, "01/05/26", Ymd{2026, 1, 5}},
    {1, "1-5-26", Ymd{2026, 1, 5}},
    {1, "1.5.26", Ymd{2026, 1, 5}},
    {1, "1 5 26", Ymd{2026, 1, 5}},
    {1, "1,5,26", Ymd{2026, 1, 5}},
    {1, "1 / 5 / 26", Ymd{2026, 1, 5}},
    {1, "1//5//26", Ymd{2026, 1, 5}},
    {1, "  1/5/26\t", Ymd{2026, 1, 5}},
    {1, "1:5:26", std::nullopt},
    {1, "1/5/26/", std::nullopt},
    {1, "/1/5/26", std::nullopt},
    {1, "1/5", std::nullopt},
    {1, "1/5/26/1", std::nullopt},
    {1, "1/5/26x", std::nullopt},
    {1, "1a/5/26", std::nullopt},
    {1, "015/5/26", std::nullopt},
    {1, "1/005/26", std::nullopt},
    {1, "123/5/26", std::nullopt},
    {1, "15/26", std::nullopt},
    // Two-digit years.
    {1, "1/1/00", Ymd{2000, 1, 1}},
    {1, "12/31/79", Ymd{2079, 12, 31}},
    {1, "1/1/80", Ymd{1980, 1, 1}},
    {1, "12/31/99", Ymd{1999, 12, 31}},
    {1, "1/5/2026", std::nullopt},
    {1, "1/5/6", std::nullopt},
    // Impossible dates.
    {1, "13/1/26", std::nullopt},
    {1, "0/1/26", std::nullopt},
    {1, "1/0/26", std::nullopt},
    {1, "1/32/26", std::nullopt},
    {1, "2/31/26", std::nullopt},
    {1, "4/31/26", std::nullopt},
    {1, "2/29/25", std::nullopt},
    {1, "2/29/24", Ymd{2024, 2, 29}},
    {2, "2/29/1900", std::nullopt},
    {2, "2/29/2000", Ymd{2000, 2, 29}},
    {2, "2/29/2100", Ymd{2100, 2, 29}},
    {2, "12/31/1800", std::nullopt},
    {2, "1/1/1801", Ymd{1801, 1, 1}},
    {2, "12/31/9999", Ymd{9999, 12, 31}},
    {2, "1/5/0026", std::nullopt},
    {2, "1/5/26", std::nullopt},
    {2, "1/5/20260", std::nullopt},
    // Month names: any case, full or at least three letters.
    {3, "Jan 5, 2026", Ymd{2026, 1, 5}},
    {3, "jan 5, 2026", Ymd{2026, 1, 5}},
    {3, "JAN 5 2026", Ymd{2026, 1, 5}},
    {3, "Janu 5, 2026", Ymd{2026, 1, 5}},
    {3, "January 5, 2026", Ymd{2026, 1, 5}},
    {3, "Sept 30, 1999", Ymd{1999, 9, 30}},
    {3, "Ja 5, 2026", std::nullopt},
    {3, "Januarys 5, 2026", std::nullopt},
    {3, "Jab 5, 2026", std::nullopt},
    {3, "Jan5, 2026", std::nullopt},
    {3, "1 5, 2026", std::nullopt},
    {3, "Jun 31, 2026", std::nullopt},
    {3, "Jan 5, 26", std::nullopt},
    {4, "september 30, 1999", Ymd{1999, 9, 30}},
    {4, "Mar 1, 2026", Ymd{2026, 3, 1}},
    {7, "5 jan 26", Ymd{2026, 1, 5}},
    {7, "5-Jan-26", Ymd{2026, 1, 5}},
    {17, "30 SEPTEMBER 1999", Ymd{1999, 9, 30}},
    {18, "September 30, 1999", Ymd{1999, 9, 30}},
    // Field order follows the layout.
    {5, "5/1/26", Ymd{2026, 1, 5}},
    {5, "31/12/99", Ymd{1999, 12, 31}},
    {5, "12/31/99", std::nullopt},
    {9, "26/1/5", Ymd{2026, 1, 5}},
    {10, "2026-01-05", Ymd{2026, 1, 5}},
    // Digit-only layouts take exactly their digits.
    {11, "260105", Ymd{2026, 1, 5}},
    {11, " 260105 ", Ymd{2026, 1, 5}},
    {11, "26015", std::nullopt},
    {11, "2601050", std::nullopt},
    {11, "26/01/05", std::nullopt},
    {11, "261305", std::nullopt},
    {11, "26O105", std::nullopt},
    {12, "20260105", Ymd{2026, 1, 5}},
    {12, "20000229", Ymd{2000, 2, 29}},
    {12, "19000229", std::nullopt},
    {12, "260105", std::nullopt},
    // Layouts without a day enter the first of the month.
    {13, "2/26", Ymd{2026, 2, 1}},
    {13, "2/5/26", std::nullopt},
    {14, "12/1999", Ymd{1999, 12, 1}},
    {15, "26/2", Ymd{2026, 2, 1}},
    {16, "2026-2", Ymd{2026, 2, 1}},
    {16, "2026/13", std::nullopt},
};

TEST(PictureDate, Parses) {
    for (const auto& c : kDateParses) {
        SCOPED_TRACE(testing::Message() << "@d" << c.number << " \"" << c.text << '"');
        const auto parsed = parseDate(datePicture(c.number), c.text);
        if (c.expected) {
            // The expected date goes through days(), so a rejected text (nullopt) can never match
            // a case that expects a date.
            EXPECT_EQ(parsed, days(*c.expected));
        } else {
            EXPECT_EQ(parsed, std::nullopt);
        }
    }
}

TEST(PictureDate, EmptyTextIsNoDate) {
    for (int number = 1; number <= 18; ++number) {
        SCOPED_TRACE(testing::Message() << "@d" << number);
        // Empty or blank text gives 0, the same no-date value that formatDate shows as empty text.
        EXPECT_EQ(parseDate(datePicture(number), ""), 0);
        EXPECT_EQ(parseDate(datePicture(number), "  "), 0);
    }
}

TEST(PictureDate, ShownDatesReadBackUnchanged) {
    // Two-digit years only cover 1980-2079; the rest is for four-digit ones.
    constexpr Ymd kAnyYearLayout[] = {
        {1980, 1, 1},  {1999, 12, 31}, {2000, 2, 29}, {2005, 7, 4},   {2026, 1, 5},
        {2026, 5, 31}, {2026, 9, 30},  {2026, 11, 9}, {2079, 12, 31},
    };
    // These dates lie outside 1980..2079 or at its edges, where a two-digit year would read back
    // as another century. For example, 1979 shown as "79" would read as 2079.
    constexpr Ymd kLongYearLayout[] = {
        {1801, 1, 1}, {1900, 2, 28}, {1900, 3, 1},   {1979, 12, 31},
        {2080, 1, 1}, {2100, 2, 29}, {9999, 12, 31},
    };
    for (int number = 1; number <= 18; ++number) {
        const Picture p = datePicture(number);
        auto check = [&](Ymd date) {
            // Layouts without a day always read back as the first of the month, so the date is
            // moved there before comparing.
            if (!layoutHasDay(number)) date.day = 1;
            const std::string shown = formatDate(p, days(date));
            SCOPED_TRACE(testing::Message() << "@d" << number << " \"" << shown << '"');
            const auto parsed = parseDate(p, shown);
            // In the lambda, ASSERT_EQ returns on failure, so *parsed on the next line is never
            // reached for a rejected text.
            ASSERT_EQ(parsed, days(date));
            EXPECT_EQ(formatDate(p, *parsed), shown);
        };
        for (const Ymd& date : kAnyYearLayout) check(date);
        if (layoutHasLongYear(number)) {
            for (const Ymd& date : kLongYearLayout) check(date);
        }
    }
}

// ---------------------------------------------------------------------------
// Times

struct TimeFormatCase {
    int hour, minute, second, hundredth;
    std::array<std::string_view, 6> expected;  // @t1 .. @t6
};

// Layouts 1, 2, 4 and 5 use a zero-padded 24-hour clock. Layouts 3 and 6 use an unpadded 12-hour
// clock with AM or PM, where hour 0 shows as 12AM and hour 12 as 12PM. In the third case, one
// hundredth past midnight gives a value that is not zero, so it shows "00:00" rather than the
// empty text of value 0.
constexpr TimeFormatCase kTimeFormats[] = {
    {14, 5, 9, 0, {"14:05", "1405", "2:05PM", "14:05:09", "140509", "2:05:09PM"}},
    {0, 5, 0, 0, {"00:05", "0005", "12:05AM", "00:05:00", "000500", "12:05:00AM"}},
    {0, 0, 0, 1, {"00:00", "0000", "12:00AM", "00:00:00", "000000", "12:00:00AM"}},
    {9, 30, 0, 0, {"09:30", "0930", "9:30AM", "09:30:00", "093000", "9:30:00AM"}},
    {11, 59, 59, 0, {"11:59", "1159", "11:59AM", "11:59:59", "115959", "11:59:59AM"}},
    {12, 0, 0, 0, {"12:00", "1200", "12:00PM", "12:00:00", "120000", "12:00:00PM"}},
    {13, 0, 0, 0, {"13:00", "1300", "1:00PM", "13:00:00", "130000", "1:00:00PM"}},
    // Hundredths are dropped, never rounded up into the next minute or day.
    {23, 59, 59, 99, {"23:59", "2359", "11:59PM", "23:59:59", "235959", "11:59:59PM"}},
};

TEST(PictureTime, FormatsEveryLayout) {
    for (const auto& c : kTimeFormats) {
        const TimeValue time = timeValueOf(c.hour, c.minute, c.second, c.hundredth);
        for (int number = 1; number <= 6; ++number) {
            SCOPED_TRACE(testing::Message() << "@t" << number << " " << c.expected[0]);
            const Picture p = timePicture(number);
            EXPECT_EQ(formatTime(p, time), c.expected[number - 1]);
            // Each expected text must also fit the width its token declares.
            EXPECT_LE(c.expected[number - 1].size(), static_cast<std::size_t>(p.width));
        }
    }
}

TEST(PictureTime, FormatsNoTimeEmptyAndImpossibleValuesAsHashes) {
    for (int number = 1; number <= 6; ++number) {
        SCOPED_TRACE(testing::Message() << "@t" << number);
        const Picture p = timePicture(number);
        const std::string hashes(static_cast<std::size_t>(p.width), '#');
        // 0 means no time and shows as empty text. -1 and kOneDay + 1 lie outside a day, so they
        // fill the width with hashes.
        EXPECT_EQ(formatTime(p, 0), "");
        EXPECT_EQ(formatTime(p, -1), hashes);
        EXPECT_EQ(formatTime(p, kOneDay + 1), hashes);
    }
}

struct Hms {
    int hour, minute, second;
};

struct TimeParseCase {
    int number;
    std::string_view text;
    std::optional<Hms> expected;
};

// The 24-hour layouts accept ":" or "." between fields, with a one- or two-digit hour and exactly
// two digits for minutes and seconds. The digit-only layouts take exactly four or six digits. The
// 12-hour layouts need an hour from 1 to 12 and an AM or PM suffix in any case, with at most one
// blank before it. 12:05AM reads as 00:05 and 12:05PM as 12:05. The field count must match the
// layout.
const TimeParseCase kTimeParses[] = {
    {1, "14:05", Hms{14, 5, 0}},     {1, "14.05", Hms{14, 5, 0}},
    {1, "9:05", Hms{9, 5, 0}},       {1, "09:05", Hms{9, 5, 0}},
    {1, " 14:05\t", Hms{14, 5, 0}},  {1, "23:59", Hms{23, 59, 0}},
    {1, "00:00", Hms{0, 0, 0}},  // midnight is "no time"
    {1, "", Hms{0, 0, 0}},           {1, "14:5", std::nullopt},
    {1, "14:005", std::nullopt},     {1, "123:00", std::nullopt},
    {1, "24:00", std::nullopt},      {1, "23:60", std::nullopt},
    {1, "14:05:00", std::nullopt},   {1, "14-05", std::nullopt},
    {1, "14 05", std::nullopt},      {1, "14::05", std::nullopt},
    {1, ":05", std::nullopt},        {1, "14:", std::nullopt},
    {1, "14", std::nullopt},         {1, "14:05PM", std::nullopt},
    {1, "ab:cd", std::nullopt},      {2, "1405", Hms{14, 5, 0}},
    {2, "0905", Hms{9, 5, 0}},       {2, "905", std::nullopt},
    {2, "14050", std::nullopt},      {2, "14:05", std::nullopt},
    {2, "2400", std::nullopt},       {3, "2:05PM", Hms{14, 5, 0}},
    {3, "2:05pm", Hms{14, 5, 0}},    {3, "2:05 Pm", Hms{14, 5, 0}},
    {3, "02:05PM", Hms{14, 5, 0}},   {3, "2:05AM", Hms{2, 5, 0}},
    {3, "12:05AM", Hms{0, 5, 0}},    {3, "12:05PM", Hms{12, 5, 0}},
    {3, "11:59PM", Hms{23, 59, 0}},  {3, "12:00am", Hms{0, 0, 0}},
    {3, "2:05", std::nullopt},  // the suffix is required
    {3, "14:05", std::nullopt},      {3, "0:05AM", std::nullopt},
    {3, "13:05PM", std::nullopt},    {3, "2:05XM", std::nullopt},
    {3, "2:05P", std::nullopt},      {3, "2:05PMX", std::nullopt},
    {3, "2:05 P M", std::nullopt},   {3, "2:05P.M.", std::nullopt},
    {3, "2:05:00PM", std::nullopt},  {4, "14:05:09", Hms{14, 5, 9}},
    {4, "14.05.09", Hms{14, 5, 9}},  {4, "14:05", std::nullopt},
    {4, "14:05:60", std::nullopt},   {4, "14:05:9", std::nullopt},
    {5, "140509", Hms{14, 5, 9}},    {5, "1405", std::nullopt},
    {5, "14059", std::nullopt},      {5, "235960", std::nullopt},
    {6, "2:05:09PM", Hms{14, 5, 9}}, {6, "2:05:09 am", Hms{2, 5, 9}},
    {6, "2:05PM", std::nullopt},
};

TEST(PictureTime, Parses) {
    for (const auto& c : kTimeParses) {
        SCOPED_TRACE(testing::Message() << "@t" << c.number << " \"" << c.text << '"');
        const auto parsed = parseTime(timePicture(c.number), c.text);
        if (c.expected) {
            // parseTime gives no hundredths, so the expected value is built with 0 hundredths.
            EXPECT_EQ(parsed,
                      timeValueOf(c.expected->hour, c.expected->minute, c.expected->second, 0));
        } else {
            EXPECT_EQ(parsed, std::nullopt);
        }
    }
}

TEST(PictureTime, ShownTimesReadBackUnchanged) {
    constexpr Hms kTimes[] = {
        {0, 0, 1},  {0, 1, 0},    {0, 59, 59}, {1, 0, 0},    {9, 5, 7},    {11, 59, 59},
        {12, 0, 0}, {12, 30, 45}, {13, 0, 0},  {19, 45, 30}, {23, 59, 59},
    };
    for (int number = 1; number <= 6; ++number) {
        const Picture p = timePicture(number);
        // Layouts without "ss" cannot show seconds, so the seconds are zeroed first; otherwise the
        // read-back value would differ from the formatted one.
        const bool hasSeconds = kTimeLayouts[number - 1].find("ss") != std::string_view::npos;
        for (const Hms& t : kTimes) {
            const TimeValue time = timeValueOf(t.hour, t.minute, hasSeconds ? t.second : 0, 0);
            if (time == 0) continue;  // midnight has no text of its own
            const std::string shown = formatTime(p, time);
            SCOPED_TRACE(testing::Message() << "@t" << number << " \"" << shown << '"');
            const auto parsed = parseTime(p, shown);
            ASSERT_EQ(parsed, time);
            EXPECT_EQ(formatTime(p, *parsed), shown);
        }
    }
}

// ---------------------------------------------------------------------------

TEST(PictureKinds, AFunctionGivenAnotherKindShowsAndAcceptsNothing) {
    // Each picture is valid for its own kind. Only the function that receives it is of another
    // kind.
    const Picture text = picture("@s10");
    const Picture number = picture("@n10");
    const Picture date = picture("@d10");
    const Picture time = picture("@t1");
    const DayCount someDay = days({2026, 1, 5});
    const TimeValue someTime = timeValueOf(14, 5, 0, 0);

    // Format functions give empty text, and parse functions give nullopt, even when the text would
    // be valid for the picture's own kind, such as "14:05" passed with a date picture.
    EXPECT_EQ(formatNumber(date, 5), "");
    EXPECT_EQ(formatDate(number, someDay), "");
    EXPECT_EQ(formatTime(date, someTime), "");
    EXPECT_EQ(formatText(number, "abc"), "");
    EXPECT_EQ(parseNumber(text, "5"), std::nullopt);
    EXPECT_EQ(parseDate(time, "2026/01/05"), std::nullopt);
    EXPECT_EQ(parseTime(date, "14:05"), std::nullopt);
    EXPECT_EQ(parseText(number, "5"), std::nullopt);
}

}  // namespace
}  // namespace chronoly
