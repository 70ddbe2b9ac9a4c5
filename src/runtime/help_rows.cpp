/*
 * Finds the widest left text in a first pass, then pads each row to that width; with left texts
 * "-h" and "--all", "-h" gets five blanks.
 */
#include "runtime/help_rows.h"

#include <algorithm>
#include <string>

namespace chronoly {

void printHelpRows(std::ostream& out, const std::vector<HelpRow>& rows) {
    std::size_t width = 0;
    for (const HelpRow& row : rows) width = std::max(width, row.left.size());
    for (const HelpRow& row : rows) {
        out << "  " << row.left << std::string(width - row.left.size() + 2, ' ') << row.right
            << '\n';
    }
}

}  // namespace chronoly
