#pragma once
// The to-do list (ViewToDo): the items in one of three orders, one per
// tab, with commands to insert, change and delete an item through its form
// and to toggle an item's done mark. After every command the list is read
// again starting at the item, so an item whose mark or priority changed is
// shown at its new place. The column layout is kept in the window's INI
// section under "?Browse:1".
//
// A window of its own beside the frame; runViewToDo() holds the ToDo table
// open while it is shown.

#include <QCoroTask>
#include <QDialog>
#include <string>

#include "runtime/task.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QTabBar;

namespace chronoly {

class PagedList;

// Shows the list until the user closes it.
// REQUIRES: `store` outlives the call.
QCoro::Task<void> runViewToDo(RecordStore& store);

class ViewToDoWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ViewToDoWindow(RecordStore& store, QWidget* parent = nullptr);

    // Fills the list for the first time, in the columns last saved.
    void start();
    PagedList& list() { return *list_; }
    QTabBar& tabs() { return *tabs_; }
    // One command at a time; false while another runs.
    bool busy() const { return busy_; }

    void insertItem();
    void changeItem();
    void deleteItem();
    void toggleItem();

public slots:
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void run(Task<void> command);
    Task<void> edit(FormRequest request);
    void menuChosen(const std::string& item);
    // A read failed: warning 35, then the window closes.
    void readFailed();

    RecordStore& store_;
    PagedList* list_;
    QTabBar* tabs_;
    bool busy_ = false;
    bool closing_ = false;
};

}  // namespace chronoly
