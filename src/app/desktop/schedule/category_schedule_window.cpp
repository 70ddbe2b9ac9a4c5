/*
 * Lists the schedule tasks of one category in a paged list read through the SCH:KEYCATEGORY key.
 * Add, change and delete can come from the buttons, from requests raised by the list, or from the
 * right-click menu, and all of them reach the same three slots. Each slot makes one editTask call.
 * runCategorySchedule opens the Schedule table, shows the window until it closes and then releases
 * the table. The window itself assumes the table is already open. The category order is applied in
 * start, not in the constructor.
 */
#include "app/desktop/schedule/category_schedule_window.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/widgets/menu_popup.h"
#include "schedule/category_lists.h"
#include "store/layout/tables.h"

namespace chronoly {

CategoryScheduleWindow::CategoryScheduleWindow(QWidget* parent, BrowserParts parts,
                                               std::string category)
    : TaskListWindow(parent, std::move(parts), kBrowseCategoryScheduleSection),
      category_(std::move(category)) {
    setObjectName("BROWSESCH:KEYCATEGORY$QUICKWINDOW");
    setWindowTitle(displayText(categoryScheduleCaption(category_)));
    resize(620, 340);

    // The list reads table_ through the category key. kListPopupMenu is also the menu text that
    // contextMenuEvent shows when the list has rows.
    auto* list = new PagedList(table_, sch::KeyCategory, categoryScheduleColumns(), this);
    list->grid()->setAccessibleName("Browse Schedule by Category");
    list->setPopupMenu(kListPopupMenu, {"&Change", "&Delete"});
    setList(list);

    auto* add = commandButton("&Add", "addButton");
    auto* change = commandButton("&Change", "changeButton");
    auto* remove = commandButton("&Delete", "deleteButton");
    auto* close = commandButton("Cl&ose", "closeButton");
    QHBoxLayout* buttons = buttonRow({add, change, remove}, close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &CategoryScheduleWindow::addTask);
    connect(change, &QPushButton::clicked, this, &CategoryScheduleWindow::changeTask);
    connect(remove, &QPushButton::clicked, this, &CategoryScheduleWindow::deleteTask);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Requests raised by the list itself go to the same slots as the buttons, so each action has a
    // single path whatever starts it.
    connect(list, &PagedList::insertRequested, this, &CategoryScheduleWindow::addTask);
    connect(list, &PagedList::changeRequested, this, &CategoryScheduleWindow::changeTask);
    connect(list, &PagedList::deleteRequested, this, &CategoryScheduleWindow::deleteTask);
    connect(list, &PagedList::menuChosen, this, &CategoryScheduleWindow::menuChosen);
}

void CategoryScheduleWindow::start() {
    // categoryOrder builds the list's order from category_. No order is set before start, so rows
    // are read only from this point on.
    list().setOrder(categoryOrder(category_));
    list().setFocus();
}

void CategoryScheduleWindow::addTask() {
    // The new task starts from today and this window's category, so newScheduleTask places it in
    // the browsed category.
    const ScheduleState state{parts_.task.clock.today(), category_, ScheduleTab::AllByCategory};
    run(editTask(FormRequest::Insert, newScheduleTask(state), 0));
}

void CategoryScheduleWindow::changeTask() {
    // Change and Delete do nothing while the list has no rows.
    if (!list().isEmpty()) run(editTask(FormRequest::Change, table_.newRecord(), 0));
}

void CategoryScheduleWindow::deleteTask() {
    if (!list().isEmpty()) run(editTask(FormRequest::Delete, table_.newRecord(), 0));
}

// Labels are compared exactly as written in the menu text, ampersands included. A label that
// matches none of the three does nothing.
void CategoryScheduleWindow::menuChosen(const std::string& item) {
    if (item == "&Add") addTask();
    if (item == "&Change") changeTask();
    if (item == "&Delete") deleteTask();
}

void CategoryScheduleWindow::contextMenuEvent(QContextMenuEvent* event) {
    // With no rows, a fixed menu text is used instead of kListPopupMenu, with Change and Delete
    // carrying the '~' mark.
    const std::string text = list().isEmpty() ? "&Add|~&Change|~&Delete" : kListPopupMenu;
    // The index of the chosen item is ignored; only its label is dispatched.
    popUpMenuText(this, event->globalPos(), text,
                  [this](int, const std::string& chosen) { menuChosen(chosen); });
}

QCoro::Task<void> runCategorySchedule(QWidget* parent, BrowserParts parts, std::string category) {
    RecordStore& store = parts.task.store;
    // The Schedule table stays open for the window's whole life. If it fails to open, a halt is
    // requested only when the outcome carries halt text, and no window is shown.
    const OpenOutcome schedule = co_await store.useTable(store.schedule());
    if (!schedule.opened) {
        if (schedule.haltText) store.requestHalt(*schedule.haltText);
        co_return;
    }
    auto* window = new CategoryScheduleWindow(parent, std::move(parts), std::move(category));
    co_await showUntilClosed(window);
    // deleteLater frees the window once control returns to the event loop. The table is released
    // only after the window has closed.
    window->deleteLater();
    store.releaseTable(store.schedule());
}

}  // namespace chronoly
