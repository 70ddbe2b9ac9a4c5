#pragma once
// Every field of every table declaration by name, for the filter and search
// expressions that browsers and the search window evaluate. Names are
// matched without regard to case; the memos are known as "SCH:Message",
// "SCH1:Message" and "HIS:Message".

#include <optional>
#include <string_view>

#include "store/layout/table_layout.h"

namespace chronoly {

struct FieldReference {
    const TableLayout* table = nullptr;
    int field = -1;  // a field of the record image, or
    int memo = -1;   // one of the table's memos
};

std::optional<FieldReference> findFieldByName(std::string_view name);

}  // namespace chronoly
