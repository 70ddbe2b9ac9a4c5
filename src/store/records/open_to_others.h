#pragma once
// Record files that others may write. Any copy of the program that can
// write SM.KDB can add a task that runs a program as whoever runs the
// scheduler, so a record file, or the folder holding it, that users other
// than its owner and group can write hands this user's account to them.

#include <string>
#include <vector>

namespace chronoly {

// One line for each of `folder` and the record files in it (SM.KDB,
// TagFile_.KDB) that users other than the owner and group may write;
// empty when none is.
std::vector<std::string> recordFilesOpenToOthers(const std::string& folder);

}  // namespace chronoly
