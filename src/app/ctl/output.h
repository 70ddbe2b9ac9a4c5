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

}  // namespace chronoly::ctl
