/*
 * Searches the seven declarations in allTableDeclarations order, fields before memos within each,
 * and returns the first match with the other index left at -1.
 */
#include "store/records/field_directory.h"

#include "store/layout/tables.h"

namespace chronoly {

std::optional<FieldReference> findFieldByName(std::string_view name) {
    for (const TableLayout* table : allTableDeclarations()) {
        if (const int f = table->fieldIndex(name); f >= 0) return FieldReference{table, f, -1};
        if (const int m = table->memoIndex(name); m >= 0) return FieldReference{table, -1, m};
    }
    return std::nullopt;
}

}  // namespace chronoly
