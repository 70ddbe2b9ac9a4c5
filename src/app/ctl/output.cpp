#include "app/ctl/output.h"

#include <algorithm>

namespace chronoly::ctl {

std::string tooLongText(std::string_view option, std::size_t given, std::size_t room) {
    return std::string(option) + " holds at most " + std::to_string(room) + " bytes (" +
           std::to_string(given) + " given)";
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string statusText(const Status& status) {
    if (status.code == err::kDriverError) {
        return status.driverText + " (" + std::to_string(status.driverCode) + ")";
    }
    const std::string_view text = errorCodeText(status.code);
    return (text.empty() ? "Error" : std::string(text)) + " (" + std::to_string(status.code) + ")";
}

void printColumns(std::ostream& out, const std::vector<Column>& columns,
                  const std::vector<std::vector<std::string>>& rows) {
    const bool headed = std::any_of(columns.begin(), columns.end(),
                                    [](const Column& c) { return !c.heading.empty(); });
    std::vector<std::size_t> widths(columns.size(), 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (headed) widths[c] = columns[c].heading.size();
        for (const auto& row : rows) widths[c] = std::max(widths[c], row.at(c).size());
    }
    const auto print = [&](const auto& cellOf) {
        std::string line;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string_view cell = cellOf(c);
            const std::string padding(widths[c] - cell.size(), ' ');
            if (c > 0) line += "  ";
            if (columns[c].alignRight) line += padding;
            line += cell;
            if (!columns[c].alignRight && c + 1 < columns.size()) line += padding;
        }
        // An empty last cell would leave the separator behind.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    };
    if (headed) print([&](std::size_t c) { return columns[c].heading; });
    for (const auto& row : rows) print([&](std::size_t c) { return std::string_view(row[c]); });
}

}  // namespace chronoly::ctl
