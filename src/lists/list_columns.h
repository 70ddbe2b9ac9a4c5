#pragma once
// What a list window shows of each record: its columns, each with a
// heading, a width, an alignment and the text of a record in the column's
// display picture, and optionally an icon number and a text colour that
// depend on the record. The list widget draws these; the rules stay here,
// where tests call them without a window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/layout/record.h"

namespace chronoly {

enum class ColumnAlign { Left, Centre, Right };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ListColumn {
    std::string heading;  // empty: a column without heading
    int width = 60;       // in characters of the list's font, about
    ColumnAlign align = ColumnAlign::Left;
    std::function<std::string(const Record&)> text;
    // 0: no icon; the window maps other numbers to its icons.
    std::function<int(const Record&)> icon;
    // The text colour, also when selected; none: the list's own.
    std::function<std::optional<Rgb>(const Record&)> colour;
};

using ListColumns = std::vector<ListColumn>;

// `field` of `record` shown in the display picture `picture` ("@s40",
// "@n2", "@d3", "@t3").
// REQUIRES: `picture` is a valid picture token.
std::string fieldText(const Record& record, int field, std::string_view picture);

// A column showing `field` in the display picture `picture` ("@s40",
// "@n2", "@d3", "@t3").
ListColumn fieldColumn(std::string heading, int field, std::string_view picture, int width,
                       ColumnAlign align = ColumnAlign::Left);

// Column widths as a list window keeps them in its INI section
// ("?Browse:1"): the widths in pixels, comma-separated.
std::string columnLayoutText(const std::vector<int>& widths);
// The widths back; nullopt when the text is not such a list of `count`
// positive numbers.
std::optional<std::vector<int>> parseColumnLayout(std::string_view text, std::size_t count);

}  // namespace chronoly
