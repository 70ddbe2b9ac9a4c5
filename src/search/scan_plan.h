#pragma once
// How a search reads the schedule: through a key when one of its criteria
// lets the key be positioned, ending at the first record whose stop field
// fails; otherwise in the table's physical order, or, for Unselect, along
// the schedule's tags, since only tagged tasks can be unselected.
//
// The fields are tried in a fixed order, each with its key: the next date
// (KEYDATE), the description (KEYTASKNAME), the task type (KEYTASKTYPE),
// the disabled flag (KEYDATEENABLED). A field drives its key only where the
// key cannot miss a match: not when an empty value would match (the keys
// leave out records whose components are all empty), and on the text keys
// only for Equals and Begins with.

#include <optional>

#include "search/search_criteria.h"

namespace chronoly {

enum class SearchAction { Edit, Select, Unselect };

struct ScanPlan {
    enum class Order { Key, Physical, TagWalk };
    Order order = Order::Physical;
    int key = -1;
    // With a key: the key value to position at (its other components at
    // their lowest), or none to start at the key's beginning.
    std::optional<Record> start;
    // The field whose failure ends the scan.
    std::optional<FieldCriterion> stop;
    // First read, from the key's beginning, the records whose key text
    // starts with a blank (or a control character), with no stop field;
    // then go on at `start`.
    bool blankPrelude = false;
};

ScanPlan chooseScan(const SearchCriteria& criteria, SearchAction action);

}  // namespace chronoly
