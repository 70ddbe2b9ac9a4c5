/*
 * Shows the Categories table as a list in one of two modes. Browse edits categories through the
 * category form and opens a category's tasks; Select picks one category and returns its name.
 * Buttons, the list's popup menu and the window's own context menu all lead to the same slots,
 * with menu items routed by their text through menuChosen. The editing and schedule coroutines are
 * handed to run(). runBrowseCategories and runSelectCategories take the table into use, show the
 * window until it closes, and release the table again.
 */
#include "app/desktop/schedule/category_list_window.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/desktop/schedule/category_schedule_window.h"
#include "app/desktop/schedule/update_categories_form.h"
#include "app/desktop/widgets/menu_popup.h"
#include "schedule/category_lists.h"
#include "schedule/task_records.h"
#include "store/layout/tables.h"

namespace chronoly {

CategoryListWindow::CategoryListWindow(QWidget* parent, RecordStore& store, Mode mode,
                                       const BrowserParts* parts)
    : ListWindow(parent, store, store.categories(),
                 mode == Mode::Browse ? kBrowseCategoriesSection : kSelectCategoriesSection),
      mode_(mode),
      parts_(parts) {
    // The mode picks the window's object name, its title, and the settings section passed to
    // ListWindow.
    const bool browsing = mode == Mode::Browse;
    setObjectName(browsing ? "BROWSECATEGORIES$QUICKWINDOW" : "SELECTCATEGORIES$QUICKWINDOW");
    setWindowTitle(browsing ? "Categories" : "Select a Category");
    resize(300, 320);

    auto* list = new PagedList(store.categories(), cat::KeyCategory, categoryColumns(), this);
    list->grid()->setAccessibleName(browsing ? "Categories" : "Select a Category");
    setList(list);
    auto* buttons = new QHBoxLayout;
    if (browsing) {
        // menuChosen matches these exact item texts, so changing the menu wording means changing
        // menuChosen as well.
        list->setPopupMenu(kListPopupMenu, {"&Change", "&Delete"});
        auto* add = commandButton("&Add", "addButton");
        auto* change = commandButton("&Change", "changeButton");
        auto* remove = commandButton("&Delete", "deleteButton");
        auto* schedule = commandButton(" &Schedule", "scheduleButton");
        buttons->addWidget(add);
        buttons->addWidget(change);
        buttons->addWidget(remove);
        buttons->addWidget(schedule);
        connect(add, &QPushButton::clicked, this, &CategoryListWindow::addCategory);
        connect(change, &QPushButton::clicked, this, &CategoryListWindow::changeCategory);
        connect(remove, &QPushButton::clicked, this, &CategoryListWindow::deleteCategory);
        connect(schedule, &QPushButton::clicked, this, &CategoryListWindow::showSchedule);
        connect(list, &PagedList::insertRequested, this, &CategoryListWindow::addCategory);
        connect(list, &PagedList::changeRequested, this, &CategoryListWindow::changeCategory);
        connect(list, &PagedList::deleteRequested, this, &CategoryListWindow::deleteCategory);
    } else {
        list->setPopupMenu("&Select", {"&Select"});
        auto* select = new QPushButton("&Select", this);
        select->setObjectName("selectButton");
        select->setDefault(true);  // Enter on a row picks it
        buttons->addWidget(select);
        connect(select, &QPushButton::clicked, this, &CategoryListWindow::select);
        // In Select mode, the list's change request picks the row instead of opening the form.
        connect(list, &PagedList::changeRequested, this, &CategoryListWindow::select);
    }
    auto* close = commandButton("Cl&ose", "closeButton");
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &PagedList::menuChosen, this, &CategoryListWindow::menuChosen);
}

void CategoryListWindow::start() {
    list().reload();
    list().setFocus();
}

// Insert needs no highlighted row; Change and Delete do nothing on an empty list.
void CategoryListWindow::addCategory() { run(edit(FormRequest::Insert)); }

void CategoryListWindow::changeCategory() {
    if (!list().isEmpty()) run(edit(FormRequest::Change));
}

void CategoryListWindow::deleteCategory() {
    if (!list().isEmpty()) run(edit(FormRequest::Delete));
}

// Starts from a new blank record. For Change and Delete it is replaced by the highlighted stored
// record, and if that cannot be fetched, no form opens. The form's response and position go back
// to the list through formReturned.
Task<void> CategoryListWindow::edit(FormRequest request) {
    Record category = store_.categories().newRecord();
    if (request != FormRequest::Insert) {
        const std::optional<Record> stored = co_await highlighted();
        if (!stored) co_return;
        category = *stored;
    }
    const RecordFormResult result =
        co_await runUpdateCategories(this, store_, request, std::move(category));
    formReturned(result.response, result.position);
}

void CategoryListWindow::showSchedule() {
    // parts_ is given only in Browse mode, so a Select window never opens a schedule.
    if (!list().isEmpty() && parts_) run(browseSchedule());
}

Task<void> CategoryListWindow::browseSchedule() {
    const std::optional<Record> stored = co_await highlighted();
    if (!stored) co_return;
    // The category is identified to the schedule window by its Category text; the list is
    // redisplayed and refocused once that window closes.
    co_await runCategorySchedule(this, *parts_, stored->text(cat::Category));
    list().redisplay();
    list().setFocus();
}

void CategoryListWindow::select() {
    // Only Select mode, a non-empty list and a window that is not busy can pick. Picking stores
    // the current row's Category text, and done(Accepted) ends showUntilClosed.
    if (mode_ != Mode::Select || list().isEmpty() || busy()) return;
    picked_ = list().currentRecord()->text(cat::Category);
    done(QDialog::Accepted);
}

// The item texts are distinct, so at most one of these tests matches.
void CategoryListWindow::menuChosen(const std::string& item) {
    if (item == "&Add") addCategory();
    if (item == "&Change") changeCategory();
    if (item == "&Delete") deleteCategory();
    if (item == "&Select") select();
}

void CategoryListWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The window's own menu, where the list does not cover it.
    const std::string text = mode_ == Mode::Select
                                 ? selectCategoryMenu(list().isEmpty(), true)
                                 : (list().isEmpty() ? "&Add|~&Change|~&Delete" : kListPopupMenu);
    popUpMenuText(this, event->globalPos(), text,
                  [this](int, const std::string& chosen) { menuChosen(chosen); });
}

// parts lives in this coroutine's frame, so the pointer given to the window stays valid for as
// long as the window is shown.
QCoro::Task<void> runBrowseCategories(BrowserParts parts) {
    RecordStore& store = parts.task.store;
    const OpenOutcome categories = co_await store.useTable(store.categories());
    if (!categories.opened) {
        if (categories.haltText) store.requestHalt(*categories.haltText);
        co_return;
    }
    // No parent: the browser is a top-level window of its own.
    auto* window = new CategoryListWindow(nullptr, store, CategoryListWindow::Mode::Browse, &parts);
    co_await showUntilClosed(window);
    window->deleteLater();
    store.releaseTable(store.categories());
}

QCoro::Task<std::optional<std::string>> runSelectCategories(QWidget* parent, RecordStore& store) {
    const OpenOutcome categories = co_await store.useTable(store.categories());
    if (!categories.opened) {
        if (categories.haltText) store.requestHalt(*categories.haltText);
        co_return std::nullopt;
    }
    auto* window = new CategoryListWindow(parent, store, CategoryListWindow::Mode::Select);
    co_await showUntilClosed(window);
    // The pick is copied out before the window is scheduled for deletion.
    std::optional<std::string> picked = window->picked();
    window->deleteLater();
    store.releaseTable(store.categories());
    co_return picked;
}

}  // namespace chronoly
