#pragma once
// Reading what another process stored: a table's records in a folder,
// through a registry of this process's own.

#include <string>
#include <vector>

#include "store/file/file_io.h"
#include "store/file/table_handle.h"
#include "store/layout/record.h"

namespace chronoly::testing_support {

// `layout` with its file in `dir`; records read with it point to it, so it
// must live as long as they do.
inline TableLayout layoutIn(TableLayout layout, const std::string& dir) {
    layout.declaredName = dir + "/" + layout.declaredName;
    return layout;
}

// Every record of the table, read afresh.
inline std::vector<Record> recordsOf(const TableLayout& layout) {
    RecordFileRegistry registry(realFileSystem());
    TableHandle table(layout, registry);
    std::vector<Record> records;
    if (!table.open().ok() || !table.positionByKey(-1).ok()) return records;
    Record r(layout);
    while (table.next(r).ok()) records.push_back(r);
    return records;
}

}  // namespace chronoly::testing_support
