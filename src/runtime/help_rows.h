#pragma once
// The two columns of a program's --help: what to type, and what it does.

#include <ostream>
#include <string_view>
#include <vector>

namespace chronoly {

struct HelpRow {
    std::string_view left;
    std::string_view right;
};

// Each row indented by two blanks, the right column aligned two blanks
// after the widest left one.
void printHelpRows(std::ostream& out, const std::vector<HelpRow>& rows);

}  // namespace chronoly
