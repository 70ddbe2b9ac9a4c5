/*
 * Parses and prints the ISO 8601 date and time spellings chronolyctl uses, converting through the
 * runtime's day counts and time values. The parsers consume a string_view from the front with
 * takeDigits and takeChar, and each one refuses any text left over at its end. parseIsoMoment
 * splits at the first blank or 'T' and hands each half to the date and time parsers. Printing goes
 * through a 32-byte snprintf buffer, and gives empty text for values outside the calendar or the
 * day.
 */
#include "app/ctl/iso_date_time.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace chronoly::ctl {

namespace {

// Exactly `digits` decimal digits at the front of `text`, consumed.
std::optional<int> takeDigits(std::string_view& text, std::size_t digits) {
    // The digits are checked before from_chars runs, so it never stops early or takes a sign. The
    // view is consumed only on success, so a failed attempt leaves the text as it was.
    if (text.size() < digits) return std::nullopt;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return value;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// `format` filled with `parts`; every text here is short.
template <typename... Parts>
std::string formatted(const char* format, Parts... parts) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, parts...);
    return buffer.data();
}

}  // namespace

std::optional<DayCount> parseIsoDate(std::string_view text) {
    const std::optional<int> year = takeDigits(text, 4);
    if (!year || !takeChar(text, '-')) return std::nullopt;
    const std::optional<int> month = takeDigits(text, 2);
    if (!month || !takeChar(text, '-')) return std::nullopt;
    const std::optional<int> day = takeDigits(text, 2);
    if (!day || !text.empty() || !isValidCalendarDate(*year, *month, *day)) return std::nullopt;
    return dayCountOf(*year, *month, *day);
}

std::optional<TimeValue> parseIsoTime(std::string_view text) {
    // The hour may have one digit, as people write "9:05".
    std::optional<int> hour = takeDigits(text, 2);
    // For "9:05" the two-digit attempt fails on ':' and leaves the text untouched, so one digit is
    // tried next.
    if (!hour) hour = takeDigits(text, 1);
    if (!hour || !takeChar(text, ':')) return std::nullopt;
    const std::optional<int> minute = takeDigits(text, 2);
    if (!minute) return std::nullopt;
    // Seconds and hundredths are 0 when absent. A ':' or '.' not followed by two digits makes them
    // nullopt, and the whole time is refused.
    std::optional<int> second = 0;
    std::optional<int> hundredth = 0;
    if (takeChar(text, ':')) {
        second = takeDigits(text, 2);
        if (second && takeChar(text, '.')) hundredth = takeDigits(text, 2);
    }
    if (!second || !hundredth || !text.empty()) return std::nullopt;
    const TimeValue value = timeValueOf(*hour, *minute, *second, *hundredth);
    // A negative result from timeValueOf is taken as a refusal of the fields.
    if (value < 0) return std::nullopt;
    return value;
}

std::optional<Moment> parseIsoMoment(std::string_view text) {
    const std::size_t split = text.find_first_of(" T");
    const std::optional<DayCount> date = parseIsoDate(text.substr(0, split));
    if (!date) return std::nullopt;
    // With no blank or 'T', the whole text was the date, and the time is 0, "no time".
    if (split == std::string_view::npos) return Moment{*date, 0};
    const std::optional<TimeValue> time = parseIsoTime(text.substr(split + 1));
    if (!time) return std::nullopt;
    return Moment{*date, *time};
}

std::string isoDate(DayCount date) {
    const CalendarDate d = calendarDateOf(date);
    // Year 0 marks a count outside the calendar, the same test insideCalendar uses.
    if (d.year == 0) return {};
    return formatted("%04d-%02d-%02d", d.year, d.month, d.day);
}

std::string isoTime(TimeValue time) {
    // 0 means no time, and values past kOneDay lie outside the day.
    if (time <= 0 || time > kOneDay) return {};
    const ClockTime t = clockTimeOf(time);
    if (t.hundredth != 0) {
        return formatted("%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredth);
    }
    return formatted("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

std::string_view weekdayName(DayCount date) {
    static constexpr std::array<std::string_view, 7> kNames = {
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The names start from Sunday, so weekdayOf's 0 indexes "Sunday".
    return kNames[static_cast<std::size_t>(weekdayOf(date))];
}

}  // namespace chronoly::ctl
