#pragma once
// A full structural check of a record file, for `chronolyctl check` and for
// the crash and fuzz tests: the header, every page and its bounds, the order
// of all entries, the space accounting (pages, free-space map and free
// extents never overlap), and for every table its definition, its table
// information, and that each record has exactly the key entries its keys
// require and its memo segments are whole.
//
// The check reads every page once, straight from the file, and keeps a few
// numbers per table rather than the entries: its memory does not grow with
// the file.

#include <cstdint>
#include <string>
#include <vector>

#include "store/file/file_io.h"

namespace chronoly {

struct CheckReport {
    std::vector<std::string> faults;
    std::size_t tables = 0;
    std::size_t records = 0;

    bool sound() const { return faults.empty(); }
};

CheckReport checkRecordFile(FileSystem& fs, const std::string& path);

}  // namespace chronoly
