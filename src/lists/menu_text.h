#pragma once
// Pop-up menus written as one text, as every window gives them:
// "&Add|~&Change|~&Delete". Items are separated by '|'; "-" alone is a
// separator; a leading '~' makes an item unavailable; a leading '-' makes it
// a choice that is not marked, a leading '+' one that is
// ("-No Zoom|-|+Page Width").

#include <string>
#include <string_view>
#include <vector>

namespace chronoly {

struct MenuTextItem {
    std::string text;  // with its '&' shortcut marks; empty for a separator
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    friend bool operator==(const MenuTextItem&, const MenuTextItem&) = default;
};

std::vector<MenuTextItem> parseMenuText(std::string_view text);

// The position of the item with `text` among the items that are not
// separators (what a chosen item is reported as); -1 when there is none.
int menuChoiceIndex(const std::vector<MenuTextItem>& items, std::string_view text);

}  // namespace chronoly
