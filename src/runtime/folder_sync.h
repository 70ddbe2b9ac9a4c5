#pragma once
// Makes a folder's entries durable. A file's own fsync covers its bytes but
// not its name: a file just created, or renamed into place, can vanish in a
// power loss until the folder holding it is synced as well.

#include <string>

namespace chronoly {

// Syncs the folder that holds `path` (the current folder for a bare name).
// Returns 0, or the errno of the failure.
int syncFolderOf(const std::string& path);

}  // namespace chronoly
