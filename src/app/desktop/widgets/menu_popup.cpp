/*
 * Turns a menu text into a QMenu and pops it up without waiting, reporting the chosen action by
 * its index and text.
 */
#include "app/desktop/widgets/menu_popup.h"

#include <QAction>
#include <QMenu>

#include "lists/menu_text.h"

namespace chronoly {

QMenu* menuFromText(const std::string& text, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Only items that are not separators are counted: an item, a separator and an item give
    // indexes 0 and 1.
    int index = 0;
    for (const MenuTextItem& item : parseMenuText(text)) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        action->setData(index++);
    }
    return menu;
}

QMenu* popUpMenuText(QWidget* parent, const QPoint& globalPos, const std::string& text,
                     std::function<void(int index, const std::string& itemText)> chosen) {
    QMenu* menu = menuFromText(text, parent);
    menu->setObjectName("popupMenu");
    // The menu deletes itself after a choice or dismissal, so the returned pointer is valid only
    // until it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction* action) {
        QString itemText = action->text();
        chosen(action->data().toInt(), itemText.toStdString());
    });
    menu->popup(globalPos);
    return menu;
}

}  // namespace chronoly
