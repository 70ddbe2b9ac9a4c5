#include "app/ctl/commands.h"
#include "app/ctl/output.h"
#include "store/file/file_check.h"

namespace chronoly::ctl {

int runCheck(const CommandLine& line, const Clock& /*clock*/, std::ostream& out,
             std::ostream& /*err*/) {
    const CheckReport report = checkRecordFile(realFileSystem(), line.operands[0]);
    if (report.sound()) {
        out << "ok: " << std::to_string(report.tables) << " tables, "
            << std::to_string(report.records) << " records\n";
        return exit_code::kSuccess;
    }
    // A fault may quote damaged bytes; escaping keeps it to its one line.
    for (const std::string& fault : report.faults) out << escapedForLine(fault) << '\n';
    return exit_code::kFailure;
}

}  // namespace chronoly::ctl
