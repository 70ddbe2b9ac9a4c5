#pragma once
// The tables a record file holds, read from their name and definition
// entries, so that tools can work on any file of the format without knowing
// its declarations.

#include <string>
#include <vector>

#include "store/file/file_io.h"
#include "store/file/status.h"
#include "store/layout/table_layout.h"

namespace chronoly {

struct StoredTable {
    std::string name;  // as stored ("Schedule", "UNNAMED")
    std::uint32_t number = 0;
    TableLayout layout;  // decoded from the stored definition; its declared
                         // name opens this table of this file
};

// Tables in the order of their names in the file. A table whose definition
// does not decode is reported as an error (code 90, the driver's text).
Status listStoredTables(FileSystem& fs, const std::string& path, std::vector<StoredTable>* tables);

}  // namespace chronoly
