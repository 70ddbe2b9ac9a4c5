/*
 * Turns a record's fields into column text through display pictures, and turns column widths into
 * a comma-separated text and back.
 */
#include "lists/list_columns.h"

#include <charconv>

#include "runtime/picture.h"

namespace chronoly {

namespace {

// The picture's kind decides whether the field is read as text or as a number and which formatter
// runs; dates and times are stored as numbers.
std::string shownIn(const Picture& shown, const Record& r, int field) {
    switch (shown.kind) {
        case Picture::Kind::Text:
            return formatText(shown, r.text(field));
        case Picture::Kind::Number:
            return formatNumber(shown, r.number(field));
        case Picture::Kind::Date:
            return formatDate(shown, static_cast<DayCount>(r.number(field)));
        case Picture::Kind::Time:
            return formatTime(shown, static_cast<TimeValue>(r.number(field)));
    }
    return {};
}

}  // namespace

std::string fieldText(const Record& record, int field, std::string_view picture) {
    // The picture token is parsed on every call; fieldColumn parses it once instead.
    return shownIn(Picture::fromToken(picture).value(), record, field);
}

ListColumn fieldColumn(std::string heading, int field, std::string_view picture, int width,
                       ColumnAlign align) {
    const Picture shown = Picture::fromToken(picture).value();
    ListColumn column{std::move(heading), width, align, {}, {}, {}};
    // The lambda captures the field and the parsed picture by value, so the column keeps working
    // after this call returns.
    column.text = [field, shown](const Record& r) { return shownIn(shown, r, field); };
    return column;
}

std::string columnLayoutText(const std::vector<int>& widths) {
    std::string text;
    for (const int w : widths) {
        // Commas go only between widths, so {120, 80} gives "120,80" and an empty list gives an
        // empty text.
        if (!text.empty()) text += ',';
        text += std::to_string(w);
    }
    return text;
}

std::optional<std::vector<int>> parseColumnLayout(std::string_view text, std::size_t count) {
    std::vector<int> widths;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        int w = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), w);
        // The whole item must parse as a positive integer, so "12px", "-5", "0" and an empty item
        // between two commas all reject the layout.
        if (ec != std::errc{} || end != item.data() + item.size() || w <= 0) return std::nullopt;
        widths.push_back(w);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // A layout saved for a different number of columns is rejected, so stale widths are never
    // applied.
    if (widths.size() != count) return std::nullopt;
    return widths;
}

}  // namespace chronoly
