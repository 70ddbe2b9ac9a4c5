#pragma once
// The rules of the windows over the Categories table: the category browser
// ("Categories"), the category form ("Update Category") and the pick list
// ("Select a Category"). All list the categories in CAT:KEYCATEGORY order
// without a filter, in one column "Category".

#include <string>

#include "lists/list_columns.h"
#include "store/records/form_save.h"

namespace chronoly {

inline constexpr const char* kBrowseCategoriesSection = "BrowseCategories";
inline constexpr const char* kUpdateCategoriesSection = "UpdateCategories";
inline constexpr const char* kSelectCategoriesSection = "SelectCategories";

// The one column "Category" (@s20).
ListColumns categoryColumns();

// "Adding a Categories Record", "Changing a Categories Record"; the window
// never shows for a delete.
std::string categoryFormCaption(FormRequest request);

// The pick list's menu: "&Select", unavailable when there is nothing to
// pick or the list was not called to pick one.
std::string selectCategoryMenu(bool empty, bool selecting);

// "Browse Schedule for " and the category.
std::string categoryScheduleCaption(const std::string& category);

}  // namespace chronoly
