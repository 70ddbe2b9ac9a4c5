/*
 * Checks the record folder and its SM.KDB and TagFile_.KDB files for write permission granted to
 * other users, giving one warning line per such path.
 */
#include "store/records/open_to_others.h"

#include <sys/stat.h>

namespace chronoly {

namespace {

bool othersMayWrite(const std::string& path) {
    struct stat st {};
    // A path that cannot be stat'ed, such as a missing file, counts as closed to others and adds
    // no line.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

std::vector<std::string> recordFilesOpenToOthers(const std::string& folder) {
    std::vector<std::string> lines;
    if (othersMayWrite(folder)) {
        lines.push_back("any user may write the folder " + folder +
                        ", and so replace its record files");
    }
    for (const char* name : {"SM.KDB", "TagFile_.KDB"}) {
        const std::string path = folder + "/" + name;
        if (othersMayWrite(path)) {
            lines.push_back("any user may write " + path +
                            ", and so add tasks that run programs as you");
        }
    }
    return lines;
}

}  // namespace chronoly
