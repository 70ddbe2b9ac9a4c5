/*
 * Formats what the commands print: refusal and error texts, and tables. ColumnPrinter collects
 * rows into blocks and widens each column to the widest cell seen so far. It prints the heading
 * once before the first block and flushes after each block. printColumns is the one-block case,
 * with a block size too large ever to be reached.
 */
#include "app/ctl/output.h"

#include <algorithm>
#include <limits>

namespace chronoly::ctl {

std::string tooLongText(std::string_view option, std::size_t given, std::size_t room) {
    return std::string(option) + " holds at most " + std::to_string(room) + " bytes (" +
           std::to_string(given) + " given)";
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    // Text that is empty or all blanks gives an empty view.
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string statusText(const Status& status) {
    // Driver errors carry their own text and code. Other codes get their table text, or "Error"
    // when the table has none.
    if (status.code == err::kDriverError) {
        return status.driverText + " (" + std::to_string(status.driverCode) + ")";
    }
    const std::string_view text = errorCodeText(status.code);
    return (text.empty() ? "Error" : std::string(text)) + " (" + std::to_string(status.code) + ")";
}

void printColumns(std::ostream& out, const std::vector<Column>& columns,
                  const std::vector<std::vector<std::string>>& rows) {
    ColumnPrinter printer(out, columns, std::numeric_limits<std::size_t>::max());
    for (const auto& row : rows) printer.add(row);
    printer.finish(true);
}

ColumnPrinter::ColumnPrinter(std::ostream& out, std::vector<Column> columns, std::size_t blockRows)
    : out_(out),
      columns_(std::move(columns)),
      blockRows_(std::max<std::size_t>(1, blockRows)),
      headed_(std::any_of(columns_.begin(), columns_.end(),
                          [](const Column& c) { return !c.heading.empty(); })),
      widths_(columns_.size(), 0) {
    // In a headed table the headings set the starting widths, so no column is narrower than its
    // heading.
    if (headed_) {
        for (std::size_t c = 0; c < columns_.size(); ++c) widths_[c] = columns_[c].heading.size();
    }
}

void ColumnPrinter::add(std::vector<std::string> row) {
    rows_.push_back(std::move(row));
    if (rows_.size() >= blockRows_) printBlock();
}

void ColumnPrinter::finish(bool headingWhenEmpty) {
    // A headed listing with no rows prints its heading only when asked and only if it has not been
    // printed yet.
    if (!rows_.empty() || (headingWhenEmpty && !printedHeading_)) printBlock();
}

void ColumnPrinter::printBlock() {
    for (const auto& row : rows_) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // row.at throws for a row with fewer cells than there are columns.
            widths_[c] = std::max(widths_[c], row.at(c).size());
        }
    }
    std::vector<std::string_view> cells(columns_.size());
    if (headed_ && !printedHeading_) {
        for (std::size_t c = 0; c < columns_.size(); ++c) cells[c] = columns_[c].heading;
        printLine(cells);
    }
    // Set even for an unheaded table, so finish never prints an empty block a second time.
    printedHeading_ = true;
    for (const auto& row : rows_) {
        for (std::size_t c = 0; c < columns_.size(); ++c) cells[c] = row[c];
        printLine(cells);
    }
    rows_.clear();
    // Whoever reads the listing through a pipe sees each block as it comes.
    out_.flush();
}

void ColumnPrinter::printLine(const std::vector<std::string_view>& cells) {
    std::string line;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::string_view cell = cells[c];
        // Every width is at least each printed cell's size, so this subtraction never wraps.
        const std::string padding(widths_[c] - cell.size(), ' ');
        if (c > 0) line += "  ";
        if (columns_[c].alignRight) line += padding;
        line += cell;
        if (!columns_[c].alignRight && c + 1 < columns_.size()) line += padding;
    }
    // An empty last cell would leave the separator behind.
    line.erase(line.find_last_not_of(' ') + 1);
    out_ << line << '\n';
}

}  // namespace chronoly::ctl
