#pragma once
// Texts the commands share for what they print.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"
#include "store/file/status.h"

namespace chronoly::ctl {

using chronoly::Backslashes;
using chronoly::escapedForLine;

// The refusal of a value longer than the field behind `option` holds:
// "--description holds at most 40 bytes (41 given)".
std::string tooLongText(std::string_view option, std::size_t given, std::size_t room);

// `text` without its trailing blanks.
std::string_view withoutTrailingBlanks(std::string_view text);

// What went wrong, as users read it: "File Not Found (2)", or the driver's
// own text and code for code 90.
std::string statusText(const Status& status);

struct Column {
    std::string_view heading;  // none at all: the table has no heading line
    bool alignRight = false;
};

// `rows` in columns as wide as their widest cell, two blanks apart; the
// last column is not padded, so that lines carry no trailing blanks.
void printColumns(std::ostream& out, const std::vector<Column>& columns,
                  const std::vector<std::vector<std::string>>& rows);

// The same for a listing of any length, printed a block of rows at a time
// so that its first lines come out at once and it is never held whole. The
// columns are as wide as their widest cell in the first block and widen for
// a later block that needs more; a listing of one block comes out exactly
// as printColumns prints it.
class ColumnPrinter {
public:
    static constexpr std::size_t kBlockRows = 1000;

    ColumnPrinter(std::ostream& out, std::vector<Column> columns,
                  std::size_t blockRows = kBlockRows);
    ColumnPrinter(const ColumnPrinter&) = delete;
    ColumnPrinter& operator=(const ColumnPrinter&) = delete;

    void add(std::vector<std::string> row);
    // Prints the rows still held. A headed listing without rows prints its
    // heading only with `headingWhenEmpty`.
    void finish(bool headingWhenEmpty = false);

private:
    void printBlock();
    void printLine(const std::vector<std::string_view>& cells);

    std::ostream& out_;
    std::vector<Column> columns_;
    std::size_t blockRows_;
    bool headed_;
    bool printedHeading_ = false;
    std::vector<std::size_t> widths_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace chronoly::ctl
