/*
 * Converts values to and from fixed-width display texts described by a Picture token such as
 * "@n-06" or "@d1". fromToken turns the token into a kind, a width and options; date and time
 * pictures also carry a layout number into kDateLayouts or kTimeLayouts. Each format function
 * returns an empty text for a picture of another kind, and in some cases a row of '#' when the
 * value cannot be shown. Each parse function trims its input and checks it against the same
 * picture; dates and times are split into Piece fields by splitLayout and read one field at a
 * time.
 */
#include "runtime/picture.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <vector>

namespace chronoly {
namespace {

// Indexed by month minus one; each abbreviation is the first three letters of the name.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// Layout numbers in tokens run from 1 up to these counts.
constexpr int kDateLayoutCount = static_cast<int>(std::size(kDateLayouts));
constexpr int kTimeLayoutCount = static_cast<int>(std::size(kTimeLayouts));

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A row of '#' as wide as the picture, returned for a value that does not fit; a width of 0 or
// less gives an empty text.
std::string hashes(const Picture& picture) {
    return std::string(static_cast<std::size_t>(picture.width > 0 ? picture.width : 0), '#');
}

// Reads a width or layout number: plain digits, no leading zero, at most
// `limit`. The digit count is bounded first so the sum cannot overflow.
std::optional<int> readPositive(std::string_view digits, int limit) {
    // "20" gives 20, while "020", "0", "12345" and "2a" are all rejected.
    if (digits.empty() || digits.size() > 4 || digits.front() == '0') return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > limit) return std::nullopt;
    return value;
}

// A layout such as "NNN Dd, yyyy" split into its fields and the literal text
// between them. Date and time layouts share the scheme but not the letters
// ("mm" is the month in one and the minute in the other).
enum class Field {
    Literal,
    Month,      // mm or Mm
    Day,        // dd or Dd
    ShortYear,  // yy
    LongYear,   // yyyy
    MonthAbbr,  // NNN
    MonthName,  // NNNNNNNNN
    Hour24,     // hh
    Hour12,     // Hh
    Minute,     // mm
    Second,     // ss
    Meridiem,   // PP
};

struct Piece {
    Field field;
    std::string_view text;  // the layout's own characters for this piece
    bool padded;            // numbers keep their leading zero ("mm", not "Mm")
};

// Longest symbols first so "yyyy" is not read as two "yy".
constexpr Piece kDateSymbols[] = {
    {Field::MonthName, "NNNNNNNNN", false},
    {Field::LongYear, "yyyy", true},
    {Field::MonthAbbr, "NNN", false},
    {Field::ShortYear, "yy", true},
    {Field::Month, "Mm", false},
    {Field::Month, "mm", true},
    {Field::Day, "Dd", false},
    {Field::Day, "dd", true},
};
// No two time symbols start with the same character, so their order does not matter; here "mm" is
// the minute.
constexpr Piece kTimeSymbols[] = {
    {Field::Hour24, "hh", true}, {Field::Hour12, "Hh", false},   {Field::Minute, "mm", true},
    {Field::Second, "ss", true}, {Field::Meridiem, "PP", false},
};

// At each position the symbols are tried in table order, case-sensitively; a character that starts
// no symbol becomes literal text, and neighbouring literals merge. "mm/dd/yy" with the date
// symbols gives Month, "/", Day, "/", ShortYear.
template <std::size_t N>
std::vector<Piece> splitLayout(std::string_view layout, const Piece (&symbols)[N]) {
    std::vector<Piece> pieces;
    while (!layout.empty()) {
        bool matched = false;
        for (const Piece& symbol : symbols) {
            if (layout.starts_with(symbol.text)) {
                pieces.push_back(symbol);
                layout.remove_prefix(symbol.text.size());
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (!pieces.empty() && pieces.back().field == Field::Literal) {
            const std::string_view last = pieces.back().text;
            // The merged literal grows by one character in place; this works because a literal's
            // characters always sit next to each other in the layout that the views point into.
            pieces.back().text = std::string_view(last.data(), last.size() + 1);
        } else {
            pieces.push_back({Field::Literal, layout.substr(0, 1), false});
        }
        layout.remove_prefix(1);
    }
    return pieces;
}

// Gives nothing for a picture that is not a date, or for an out-of-range layout number, which the
// callers turn into an empty text or a failed parse.
std::optional<std::vector<Piece>> dateLayout(const Picture& picture) {
    if (picture.kind != Picture::Kind::Date || picture.number < 1 ||
        picture.number > kDateLayoutCount) {
        return std::nullopt;
    }
    return splitLayout(kDateLayouts[picture.number - 1], kDateSymbols);
}

std::optional<std::vector<Piece>> timeLayout(const Picture& picture) {
    if (picture.kind != Picture::Kind::Time || picture.number < 1 ||
        picture.number > kTimeLayoutCount) {
        return std::nullopt;
    }
    return splitLayout(kTimeLayouts[picture.number - 1], kTimeSymbols);
}

// The layouts without any separator are read by digit count alone.
bool isDigitsOnly(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        if (piece.field == Field::Literal || piece.field == Field::MonthAbbr ||
            piece.field == Field::MonthName || piece.field == Field::Meridiem) {
            return false;
        }
    }
    return true;
}

// Pads with zeros up to digits only for padded symbols: day 5 gives "05" for "dd" and "5" for
// "Dd", and year 987 gives "0987" for "yyyy". Longer numbers are never cut.
void appendNumber(std::string& out, int value, bool padded, int digits) {
    const std::string text = std::to_string(value);
    if (padded && static_cast<int>(text.size()) < digits) {
        out.append(static_cast<std::size_t>(digits) - text.size(), '0');
    }
    out += text;
}

// Reads a numeric field of `fewest` to `most` digits at `pos`. Where fields
// are separated, the whole run of digits must fit, so "123/5/26" is not
// silently read as 12 and 3. Where they are not, fields are told apart by
// position alone and each takes exactly its `most` digits.
std::optional<int> readDigits(std::string_view text, std::size_t& pos, bool digitsOnly,
                              std::size_t fewest, std::size_t most) {
    // Cutting the text at pos + most keeps one field from taking the next field's digits: with
    // "mmddyy" and "052626", the month reads "05", the day "26" and the year "26".
    if (digitsOnly) {
        text = text.substr(0, pos + most);
        fewest = most;
    }
    std::size_t end = pos;
    while (end < text.size() && isDigit(text[end])) ++end;
    const std::size_t count = end - pos;
    // An empty run, such as a letter where a digit was due, also fails here, because fewest is at
    // least 1 in every call.
    if (count < fewest || count > most) return std::nullopt;
    int value = 0;
    // At most 4 digits reach this point, so value cannot overflow.
    for (std::size_t i = pos; i < end; ++i) value = value * 10 + (text[i] - '0');
    pos = end;
    return value;
}

// Takes the whole run of ASCII letters and accepts it when it has at least 3 letters and is a
// prefix of a month name, ignoring case; months are tried in order. "mar" gives 3 and "Sept" gives
// 9, while "Ma" and "Mayo" fail. A full name is accepted where an abbreviation is expected, and an
// abbreviation where a full name is.
std::optional<int> readMonthName(std::string_view text, std::size_t& pos) {
    std::size_t end = pos;
    while (end < text.size() && isLetter(text[end])) ++end;
    const std::string_view word = text.substr(pos, end - pos);
    if (word.size() < 3) return std::nullopt;
    for (std::size_t month = 0; month < kMonthNames.size(); ++month) {
        const std::string_view name = kMonthNames[month];
        if (word.size() > name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) {
            same = lowered(word[i]) == lowered(name[i]);
        }
        if (same) {
            pos = end;
            return static_cast<int>(month) + 1;
        }
    }
    return std::nullopt;
}

// Two-digit years 00 to 79 become 2000 to 2079, and 80 to 99 become 1980 to 1999.
int fullYearOf(int shortYear) { return shortYear < 80 ? 2000 + shortYear : 1900 + shortYear; }

// Any run of these characters counts as the separator between date fields, whatever literal the
// layout has, so "5.3.2026" also reads with a layout that puts '/' between its fields.
bool isDateSeparator(char c) { return c == '/' || c == '-' || c == '.' || c == ' ' || c == ','; }

// Hour 0 is 12AM and hour 12 is 12PM on the 12-hour clock.
int twelveHourOf(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// The bytes taken by the first `limit` UTF-8 characters of `text`, so that a
// cut never splits a character; continuation bytes belong to the character
// before them, which keeps malformed input from being cut mid-sequence too.
std::size_t prefixBytes(std::string_view text, std::size_t limit) {
    // For "héllo" and a limit of 2 the result is 3, the bytes of "hé"; a limit at or beyond the
    // number of characters gives the whole size.
    std::size_t counted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (continuation) continue;
        if (counted == limit) return i;
        ++counted;
    }
    return text.size();
}

}  // namespace

// A token is '@', a kind letter and its arguments: "@s20" is text of width 20, "@n-06" a number of
// width 6 that may be negative and is zero padded, "@N8" a left-aligned number, and "@d1" the
// first date layout. Anything else, including a stray trailing character, gives no picture.
std::optional<Picture> Picture::fromToken(std::string_view token) {
    if (token.size() < 3 || token[0] != '@') return std::nullopt;
    const char letter = token[1];
    std::string_view rest = token.substr(2);
    Picture picture;
    switch (letter) {
        case 's': {
            const auto width = readPositive(rest, kMaxPictureWidth);
            if (!width) return std::nullopt;
            picture.kind = Kind::Text;
            picture.width = *width;
            return picture;
        }
        case 'n':
        case 'N': {
            picture.kind = Kind::Number;
            picture.leftAligned = letter == 'N';
            // The '-' must come before the '0', so "@n0-6" fails: "-6" is not a width.
            if (rest.starts_with('-')) {
                picture.allowNegative = true;
                rest.remove_prefix(1);
            }
            if (rest.starts_with('0')) {
                // A left-aligned number cannot also be zero padded, so "@N05" is rejected.
                if (picture.leftAligned) return std::nullopt;
                picture.zeroPadded = true;
                rest.remove_prefix(1);
            }
            const auto width = readPositive(rest, kMaxPictureWidth);
            if (!width) return std::nullopt;
            picture.width = *width;
            return picture;
        }
        case 'd':
        case 't': {
            const bool date = letter == 'd';
            const auto number = readPositive(rest, date ? kDateLayoutCount : kTimeLayoutCount);
            if (!number) return std::nullopt;
            picture.kind = date ? Kind::Date : Kind::Time;
            picture.number = *number;
            // Every symbol is as long as the longest text it stands for
            // ("NNNNNNNNN" and "September"), so the layout's length is the
            // field's width.
            const std::string_view layout =
                date ? kDateLayouts[*number - 1] : kTimeLayouts[*number - 1];
            picture.width = static_cast<int>(layout.size());
            return picture;
        }
        default:
            return std::nullopt;
    }
}

// Cuts the text to at most width characters and never pads it, so a shorter text comes back
// shorter than the field.
std::string formatText(const Picture& picture, std::string_view text) {
    if (picture.kind != Picture::Kind::Text || picture.width <= 0) return {};
    return std::string(text.substr(0, prefixBytes(text, static_cast<std::size_t>(picture.width))));
}

std::optional<std::string> parseText(const Picture& picture, std::string_view text) {
    if (picture.kind != Picture::Kind::Text) return std::nullopt;
    text = trimmed(text);
    const std::size_t limit = static_cast<std::size_t>(picture.width > 0 ? picture.width : 0);
    // A text with more characters than the width is refused, not cut.
    if (prefixBytes(text, limit) < text.size()) return std::nullopt;
    return std::string(text);
}

// With width 6, -42 gives "   -42" right-aligned, "-00042" zero padded, and "-42" left-aligned,
// with no padding added. A negative value where none is allowed, or a value needing more than
// width characters, gives the '#' row.
std::string formatNumber(const Picture& picture, long long value) {
    if (picture.kind != Picture::Kind::Number) return {};
    const bool negative = value < 0;
    if (negative && !picture.allowNegative) return hashes(picture);
    // Through unsigned so the most negative value has a magnitude too.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    const std::size_t length = digits.size() + (negative ? 1 : 0);
    const std::size_t width = static_cast<std::size_t>(picture.width > 0 ? picture.width : 0);
    if (length > width) return hashes(picture);

    std::string out;
    out.reserve(width);
    if (!picture.zeroPadded && !picture.leftAligned) out.append(width - length, ' ');
    if (negative) out += '-';
    if (picture.zeroPadded) out.append(width - length, '0');
    out += digits;
    return out;
}

// An empty text reads as 0. Otherwise the trimmed text must fit the width and be all digits, with
// a leading '-' only when the picture allows negatives; '+' is never accepted, so "+5" fails.
std::optional<long long> parseNumber(const Picture& picture, std::string_view text) {
    if (picture.kind != Picture::Kind::Number) return std::nullopt;
    text = trimmed(text);
    if (text.empty()) return 0;
    if (static_cast<long long>(text.size()) > picture.width) return std::nullopt;
    const std::size_t firstDigit = (picture.allowNegative && text.front() == '-') ? 1 : 0;
    if (firstDigit == text.size()) return std::nullopt;
    for (std::size_t i = firstDigit; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
    }
    long long value = 0;
    const char* last = text.data() + text.size();
    // from_chars still catches values beyond long long, which the digit check alone cannot.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

std::string formatDate(const Picture& picture, DayCount days) {
    const auto pieces = dateLayout(picture);
    // Day count 0 formats as an empty text, which matches parseDate reading an empty input as 0.
    if (!pieces || days == 0) return {};
    const CalendarDate date = calendarDateOf(days);
    // Guards the month name lookups below against a month outside 1 to 12.
    if (date.month < 1 || date.month > 12) return hashes(picture);

    std::string out;
    for (const Piece& piece : *pieces) {
        switch (piece.field) {
            case Field::Literal:
                out += piece.text;
                break;
            case Field::Month:
                appendNumber(out, date.month, piece.padded, 2);
                break;
            case Field::Day:
                appendNumber(out, date.day, piece.padded, 2);
                break;
            case Field::ShortYear:
                appendNumber(out, date.year % 100, piece.padded, 2);
                break;
            case Field::LongYear:
                appendNumber(out, date.year, piece.padded, 4);
                break;
            case Field::MonthAbbr:
                out += kMonthNames[date.month - 1].substr(0, 3);
                break;
            case Field::MonthName:
                out += kMonthNames[date.month - 1];
                break;
            default:
                break;
        }
    }
    return out;
}

// Reads the fields in layout order and skips the layout's literals; each field after the first
// needs at least one separator character before it unless the layout is digits only. "Mar 5, 2026"
// with "NNN Dd, yyyy" reads March, skips " ", reads 5, skips ", " and reads 2026.
std::optional<DayCount> parseDate(const Picture& picture, std::string_view text) {
    const auto pieces = dateLayout(picture);
    if (!pieces) return std::nullopt;
    text = trimmed(text);
    if (text.empty()) return 0;

    const bool digitsOnly = isDigitsOnly(*pieces);
    int year = 0;
    int month = 0;
    // day starts at 1, so a layout without a day field reads as the first of the month.
    int day = 1;
    std::size_t pos = 0;
    bool first = true;
    for (const Piece& piece : *pieces) {
        if (piece.field == Field::Literal) continue;
        if (!first && !digitsOnly) {
            const std::size_t start = pos;
            while (pos < text.size() && isDateSeparator(text[pos])) ++pos;
            if (pos == start) return std::nullopt;
        }
        first = false;

        std::optional<int> value;
        switch (piece.field) {
            case Field::MonthAbbr:
            case Field::MonthName:
                value = readMonthName(text, pos);
                break;
            case Field::ShortYear:
                value = readDigits(text, pos, digitsOnly, 2, 2);
                break;
            case Field::LongYear:
                value = readDigits(text, pos, digitsOnly, 4, 4);
                break;
            default:
                value = readDigits(text, pos, digitsOnly, 1, 2);
                break;
        }
        if (!value) return std::nullopt;
        switch (piece.field) {
            case Field::ShortYear:
                year = fullYearOf(*value);
                break;
            case Field::LongYear:
                year = *value;
                break;
            case Field::Day:
                day = *value;
                break;
            // Month, MonthAbbr and MonthName all set the month.
            default:
                month = *value;
                break;
        }
    }
    // Leftover characters, such as a trailing time, make the whole text invalid.
    if (pos != text.size()) return std::nullopt;
    // The fields must make a real date, as judged by isValidCalendarDate, before they are
    // converted.
    if (!isValidCalendarDate(year, month, day)) return std::nullopt;
    return dayCountOf(year, month, day);
}

std::string formatTime(const Picture& picture, TimeValue time) {
    const auto pieces = timeLayout(picture);
    // Time 0 formats as an empty text, and a time below 0 or above kOneDay as the '#' row; kOneDay
    // itself goes on to clockTimeOf.
    if (!pieces || time == 0) return {};
    if (time < 0 || time > kOneDay) return hashes(picture);
    const ClockTime clock = clockTimeOf(time);

    std::string out;
    for (const Piece& piece : *pieces) {
        switch (piece.field) {
            case Field::Literal:
                out += piece.text;
                break;
            case Field::Hour24:
                appendNumber(out, clock.hour, piece.padded, 2);
                break;
            case Field::Hour12:
                appendNumber(out, twelveHourOf(clock.hour), piece.padded, 2);
                break;
            case Field::Minute:
                appendNumber(out, clock.minute, piece.padded, 2);
                break;
            case Field::Second:
                appendNumber(out, clock.second, piece.padded, 2);
                break;
            case Field::Meridiem:
                // Hours 0 to 11 are AM and 12 to 23 are PM.
                out += clock.hour < 12 ? "AM" : "PM";
                break;
            default:
                break;
        }
    }
    return out;
}

// Time fields are separated by exactly one ':' or '.'; the hour takes one or two digits, and
// minutes and seconds take exactly two.
std::optional<TimeValue> parseTime(const Picture& picture, std::string_view text) {
    const auto pieces = timeLayout(picture);
    if (!pieces) return std::nullopt;
    text = trimmed(text);
    if (text.empty()) return 0;

    const bool digitsOnly = isDigitsOnly(*pieces);
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::size_t pos = 0;
    bool first = true;
    for (const Piece& piece : *pieces) {
        if (piece.field == Field::Literal) continue;
        // The meridiem must be the last thing in the text, after optional blanks, and needs an
        // hour from 1 to 12: hour 12 with AM gives 0, with PM it stays 12, and hour 1 with "pm"
        // gives 13.
        if (piece.field == Field::Meridiem) {
            while (pos < text.size() && isBlank(text[pos])) ++pos;
            if (text.size() - pos != 2 || lowered(text[pos + 1]) != 'm') return std::nullopt;
            const char half = lowered(text[pos]);
            if ((half != 'a' && half != 'p') || hour < 1 || hour > 12) return std::nullopt;
            hour = hour % 12 + (half == 'p' ? 12 : 0);
            pos = text.size();
            continue;
        }
        if (!first && !digitsOnly) {
            if (pos >= text.size() || (text[pos] != ':' && text[pos] != '.')) return std::nullopt;
            ++pos;
        }
        first = false;

        const bool isHour = piece.field == Field::Hour24 || piece.field == Field::Hour12;
        const auto value = readDigits(text, pos, digitsOnly, isHour ? 1 : 2, 2);
        if (!value) return std::nullopt;
        if (isHour) {
            hour = *value;
        } else if (piece.field == Field::Minute) {
            minute = *value;
        } else {
            second = *value;
        }
    }
    if (pos != text.size()) return std::nullopt;
    // A negative result from timeValueOf is refused as an invalid time.
    const TimeValue value = timeValueOf(hour, minute, second, 0);
    if (value < 0) return std::nullopt;
    return value;
}

}  // namespace chronoly
