#pragma once
// Display pictures: how a value is shown in a field and read back from what
// the user typed there.
//
// A picture is named by a token:
//   @sN    a text of at most N characters
//   @nN    a whole number in N characters, right-aligned, padded with blanks
//   @n0N   the same, padded with zeros instead ("0007")
//   @NN    the same number left-aligned and not padded ("5" in "5% Completed")
//   @n-N   (also @n-0N, @N-N) a number that may be negative; the minus sign
//          takes one of the N characters
//   @d1 .. @d18   a date, one of the layouts in kDateLayouts below
//   @t1 .. @t6    a time, one of the layouts in kTimeLayouts below
// N runs from 1 to kMaxPictureWidth and is written without leading zeros.
// Only the letters s, n, N, d and t are known; @S, @D and @T are rejected
// rather than guessed at. "@N0N" is rejected because it asks for padding and
// for none at the same time.
//
// Formatting never fails. A value the picture cannot show is shown as a row
// of '#' as wide as the picture, so the user sees that something is there
// instead of a wrong value; that covers a number wider than its picture, a
// negative number in a picture without a minus, and a date or time value
// beyond the end of the calendar or of the day.
//
// Parsing is what an entry field does when the user leaves it: nullopt means
// the text does not fit the picture. Surrounding blanks (spaces and tabs) are
// ignored everywhere, and an empty text means 0, no date or no time.
//
// Numbers: an optional '-' (only where the picture allows negatives), then
// digits only; the whole text, minus sign and leading zeros included, must
// fit the width, and the value must fit a signed 64-bit integer.
//
// Dates are read field by field in the layout's order. Between two fields
// one or more of '/', '-', '.', ' ' and ',' are accepted, whatever the layout
// itself uses, so "1-5-2026" fits "Mm/dd/yyyy". A month or day field takes one
// or two digits whether or not the layout pads it; a two-digit year takes
// exactly two digits and a four-digit year exactly four, so "1/5/2026" does
// not fit "Mm/dd/yy". The layouts without separators (yymmdd, yyyymmdd) need
// exactly their number of digits. Month names match case-insensitively as the
// full English name or any prefix of it of at least three letters ("sept").
// Two-digit years 00-79 mean 2000-2079 and 80-99 mean 1980-1999, which is also
// why a date outside 1980-2079 does not survive a two-digit layout. Only real
// calendar dates of the years kFirstYear..kLastYear are accepted, with the
// day-count calendar's leap years (29 February 1900 is rejected). Layouts
// without a day enter the first of the month.
//
// Times are read field by field too, with exactly one ':' or '.' between
// fields in the layouts that separate them ("14.30" is accepted), and exactly
// four or six digits in hhmm and hhmmss. The hour takes one or two digits;
// minutes and seconds take exactly two, because "9:5" could mean 9:05 or 9:50.
// In the AM/PM layouts the hour is 1..12 and the AM or PM suffix is required
// (any case, blanks allowed before it); the others take hours 0..23. Layouts
// without seconds enter 0 seconds. Hundredths are never shown nor entered:
// display truncates them, so 23:59:59.99 never becomes 24:00. Midnight parses
// to 0, the same as "no time", because the stored files cannot tell the two
// apart; it is therefore also shown as an empty text.
//
// Texts count UTF-8 characters, not bytes, and are never cut inside one.
//
// Each function expects a picture of its own kind; given another kind it
// shows an empty text and accepts nothing, which an entry field makes
// obvious at once.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/date_time.h"

namespace chronoly {

inline constexpr int kMaxPictureWidth = 9999;

// @d1 .. @d18. Mm and Dd drop the leading zero (with no blank in its place),
// mm and dd keep it; NNN is the month's English name cut to three letters and
// NNNNNNNNN the whole name, unpadded.
inline constexpr std::string_view kDateLayouts[] = {
    "Mm/dd/yy",
    "Mm/dd/yyyy",
    "NNN Dd, yyyy",
    "NNNNNNNNN Dd, yyyy",
    "Dd/mm/yy",
    "Dd/mm/yyyy",
    "Dd NNN yy",
    "Dd NNN yyyy",
    "yy/mm/dd",
    "yyyy/mm/dd",
    "yymmdd",
    "yyyymmdd",
    "Mm/yy",
    "Mm/yyyy",
    "yy/mm",
    "yyyy/mm",
    "Dd NNNNNNNNN yyyy",
    "NNNNNNNNN Dd yyyy",
};

// @t1 .. @t6. hh is the 24-hour clock with a leading zero; Hh with PP is the
// 12-hour clock (12:xxAM is just past midnight, 12:xxPM just past noon).
inline constexpr std::string_view kTimeLayouts[] = {
    "hh:mm", "hhmm", "Hh:mmPP", "hh:mm:ss", "hhmmss", "Hh:mm:ssPP",
};

struct Picture {
    enum class Kind { Text, Number, Date, Time };

    Kind kind = Kind::Text;
    // Characters the field needs; for dates and times that of the longest
    // text the layout produces, e.g. 18 for "September 30, 2026".
    int width = 0;
    // The layout, 1..18 for dates and 1..6 for times; 0 otherwise.
    int number = 0;
    bool allowNegative = false;
    bool zeroPadded = false;
    bool leftAligned = false;

    // nullopt for anything malformed: an unknown letter, a missing or
    // out-of-range width or layout number, stray characters.
    static std::optional<Picture> fromToken(std::string_view token);

    friend bool operator==(const Picture&, const Picture&) = default;
};

std::string formatText(const Picture& picture, std::string_view text);
// nullopt when the text (blanks trimmed) is longer than the picture.
std::optional<std::string> parseText(const Picture& picture, std::string_view text);

std::string formatNumber(const Picture& picture, long long value);
std::optional<long long> parseNumber(const Picture& picture, std::string_view text);

// Day count 0 (no date) is shown as an empty text.
std::string formatDate(const Picture& picture, DayCount days);
std::optional<DayCount> parseDate(const Picture& picture, std::string_view text);

// Time value 0 (no time) is shown as an empty text.
std::string formatTime(const Picture& picture, TimeValue time);
std::optional<TimeValue> parseTime(const Picture& picture, std::string_view text);

}  // namespace chronoly
