/*
 * Builds the fixed texts of the category windows: the single list column, the form caption for
 * each request, the pick list's menu and the schedule browser caption. Each function is pure and
 * reads no table.
 */
#include "schedule/category_lists.h"

#include "store/layout/tables.h"

namespace chronoly {

ListColumns categoryColumns() { return {fieldColumn("Category", cat::Category, "@s20", 20)}; }

std::string categoryFormCaption(FormRequest request) {
    // Every request other than Insert gets the "Changing" caption, Delete included.
    return request == FormRequest::Insert ? "Adding a Categories Record"
                                          : "Changing a Categories Record";
}

std::string selectCategoryMenu(bool empty, bool selecting) {
    // The leading "~" makes the item unavailable. An empty list or a list not opened to pick gives
    // "~&Select".
    return empty || !selecting ? "~&Select" : "&Select";
}

std::string categoryScheduleCaption(const std::string& category) {
    return "Browse Schedule for " + category;
}

}  // namespace chronoly
