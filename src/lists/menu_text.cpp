/*
 * Splits a menu text at each '|' into items, reading each item's leading marks off its text. An
 * empty text gives one item with empty text, and a trailing '|' adds an empty last item.
 */
#include "lists/menu_text.h"

namespace chronoly {

std::vector<MenuTextItem> parseMenuText(std::string_view text) {
    std::vector<MenuTextItem> items;
    for (;;) {
        const std::size_t bar = text.find('|');
        std::string_view part = text.substr(0, bar);
        MenuTextItem item;
        // Only a part that is exactly "-" is a separator; "-Text" is a choice that can be marked.
        if (part == "-") {
            item.separator = true;
        } else {
            // The marks may come in either order: "~-Text", "-~Text".
            for (bool marked = true; marked && !part.empty();) {
                switch (part.front()) {
                    case '~':
                        item.enabled = false;
                        break;
                    case '-':
                        item.checkable = true;
                        break;
                    case '+':
                        item.checkable = item.checked = true;
                        break;
                    default:
                        // The first character that is no mark ends the loop without being removed,
                        // so "~&Add" keeps "&Add".
                        marked = false;
                        continue;
                }
                part.remove_prefix(1);
            }
            item.text = std::string(part);
        }
        items.push_back(std::move(item));
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return items;
}

int menuChoiceIndex(const std::vector<MenuTextItem>& items, std::string_view text) {
    int index = 0;
    for (const MenuTextItem& item : items) {
        if (item.separator) continue;
        // With duplicate texts the first one wins, and texts are compared with their '&' marks.
        if (item.text == text) return index;
        ++index;
    }
    return -1;
}

}  // namespace chronoly
