#pragma once
// The to-do list (ViewToDo): the items in one of three orders, one per
// tab, with commands to insert, change and delete an item through its form
// and to toggle an item's done mark. After every command the list is read
// again starting at the item, so an item whose mark or priority changed is
// shown at its new place. The column layout is kept in the window's INI
// section under "?Browse:1". The list behaves as every list window's does
// (ListWindow).
//
// A window of its own beside the frame; runViewToDo() holds the ToDo table
// open while it is shown.

#include <QCoroTask>
#include <string>

#include "app/desktop/widgets/list_window.h"
#include "runtime/task.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QTabBar;

namespace chronoly {

// Shows the list until the user closes it.
// REQUIRES: `store` outlives the call.
QCoro::Task<void> runViewToDo(RecordStore& store);

class ViewToDoWindow final : public ListWindow {
    Q_OBJECT
public:
    explicit ViewToDoWindow(RecordStore& store, QWidget* parent = nullptr);

    // Fills the list for the first time, in the columns last saved.
    void start() override;
    QTabBar& tabs() { return *tabs_; }

    void insertItem();
    void changeItem();
    void deleteItem();
    void toggleItem();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closing() override;

private:
    Task<void> edit(FormRequest request);
    void menuChosen(const std::string& item);

    QTabBar* tabs_;
};

}  // namespace chronoly
