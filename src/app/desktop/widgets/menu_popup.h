#pragma once
// Pop-up menus from their menu texts ("&Add|~&Change|~&Delete", see
// lists/menu_text.h). The menu opens without waiting; the choice arrives
// as the item's position among the items that are not separators, and its
// text.

#include <QPoint>
#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace chronoly {

// A menu holding the items of `text`, owned by `parent`.
QMenu* menuFromText(const std::string& text, QWidget* parent);

// Pops the menu of `text` up at `globalPos`; `chosen` is called with the
// chosen item (nothing is called when the menu is dismissed). The menu
// deletes itself when it closes.
QMenu* popUpMenuText(QWidget* parent, const QPoint& globalPos, const std::string& text,
                     std::function<void(int index, const std::string& itemText)> chosen);

}  // namespace chronoly
