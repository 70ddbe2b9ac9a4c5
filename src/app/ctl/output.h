#pragma once
// Texts the commands share for what they print.

#include <string>
#include <string_view>

#include "store/file/status.h"

namespace chronoly::ctl {

// `text` with backslash, tab, CR and LF written as \\, \t, \r and \n, so
// that any text fits on one line and in one tab-separated column.
std::string escapedForLine(std::string_view text);

// `text` without its trailing blanks.
std::string_view withoutTrailingBlanks(std::string_view text);

// What went wrong, as users read it: "File Not Found (2)", or the driver's
// own text and code for code 90.
std::string statusText(const Status& status);

}  // namespace chronoly::ctl
