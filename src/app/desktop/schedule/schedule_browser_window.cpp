/*
 * Shows the schedule in a tabbed, paged list. The current tab, the selected day and the selected
 * category are kept in state_, and rebuild turns that state into either a list order or, for the
 * Selected tab, a source limited to marked tasks. Buttons, list requests and the right-click menu
 * all end in the same slots. Slots that must wait on a dialog or on the store run as Task
 * coroutines started through run. runBrowseSchedule opens Categories, then Schedule, then the tag
 * table when a marked predicate is given. It shows the window until it closes and releases those
 * tables in reverse order.
 */
#include "app/desktop/schedule/schedule_browser_window.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/schedule/category_list_window.h"
#include "app/desktop/schedule/status_icons.h"
#include "app/desktop/schedule/task_wizard.h"
#include "app/desktop/widgets/calendar_window.h"
#include "app/desktop/widgets/menu_popup.h"
#include "app/desktop/widgets/message_box_prompter.h"
#include "schedule/run_now.h"
#include "store/layout/tables.h"

namespace chronoly {

ScheduleBrowserWindow::ScheduleBrowserWindow(QWidget* parent, BrowserParts parts,
                                             ScheduleTab opening)
    : TaskListWindow(parent, std::move(parts), kBrowseScheduleSection) {
    setObjectName("BROWSESCHEDULE$QUICKWINDOW");
    setWindowTitle("View Schedule");
    resize(760, 420);
    // The day tab starts on today. Its caption is built from this day in the loop below.
    state_.selectedDay = parts_.task.clock.today();

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("scheduleTabs");
    for (const ScheduleTab tab : kScheduleTabs) {
        // Without parts_.marked the Selected tab is left out, which shifts the positions of any
        // tabs after it. shownTabs_ records which ScheduleTab each position holds.
        if (tab == ScheduleTab::Selected && !parts_.marked) continue;
        shownTabs_.push_back(tab);
        tabs_->addTab(displayText(scheduleTabCaption(tab, state_.selectedDay)));
    }
    pickDay_ = commandButton("&Pick Day", "pickDayButton");
    pickCategory_ = commandButton("&Pick Category", "pickCategoryButton");
    search_ = commandButton("Search", "searchButton");
    auto* tabControls = new QHBoxLayout;
    tabControls->addWidget(pickDay_);
    tabControls->addWidget(pickCategory_);
    tabControls->addWidget(search_);
    tabControls->addStretch();

    auto* list = new PagedList(table_, sch::KeyDate, scheduleColumns(), this);
    list->grid()->setAccessibleName("View Schedule");
    // The icons are keyed by their ScheduleIcon numbers, as statusIcons builds them.
    list->setIcons(statusIcons());
    // A right click on a row offers the window's menu.
    list->setPopupMenu(kSchedulePopupMenu, {"&Change", "&Delete", "&Reschedule", "Run &Now"});
    setList(list);

    auto* add = commandButton("&Add", "addButton");
    auto* change = commandButton("&Change", "changeButton");
    auto* remove = commandButton("&Delete", "deleteButton");
    auto* reschedule = commandButton("Reschedule", "rescheduleButton");
    auto* runNow = commandButton("Run Now", "runNowButton");
    auto* close = commandButton("Cl&ose", "closeButton");
    // Close goes to its own slot in the row, apart from the five task commands.
    QHBoxLayout* buttons = buttonRow({add, change, remove, reschedule, runNow}, close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(tabControls);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &ScheduleBrowserWindow::addTask);
    connect(change, &QPushButton::clicked, this, &ScheduleBrowserWindow::changeTask);
    connect(remove, &QPushButton::clicked, this, &ScheduleBrowserWindow::deleteTask);
    connect(reschedule, &QPushButton::clicked, this, &ScheduleBrowserWindow::reschedule);
    connect(runNow, &QPushButton::clicked, this, &ScheduleBrowserWindow::runTaskNow);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(pickDay_, &QPushButton::clicked, this, &ScheduleBrowserWindow::pickDay);
    connect(pickCategory_, &QPushButton::clicked, this, &ScheduleBrowserWindow::pickCategory);
    connect(search_, &QPushButton::clicked, this, &ScheduleBrowserWindow::search);
    connect(list, &PagedList::insertRequested, this, &ScheduleBrowserWindow::addTask);
    connect(list, &PagedList::changeRequested, this, &ScheduleBrowserWindow::changeTask);
    connect(list, &PagedList::deleteRequested, this, &ScheduleBrowserWindow::deleteTask);
    connect(list, &PagedList::menuChosen, this, &ScheduleBrowserWindow::menuChosen);

    // An opening tab that is not shown, such as Selected without a marked predicate, falls back to
    // the Day state at position 0. setSelectedDay also treats position 0 as the day tab.
    const auto at = std::find(shownTabs_.begin(), shownTabs_.end(), opening);
    state_.tab = at == shownTabs_.end() ? ScheduleTab::Day : opening;
    tabs_->setCurrentIndex(static_cast<int>(at == shownTabs_.end() ? 0 : at - shownTabs_.begin()));
    // This is connected only after the opening index is set, so choosing the opening tab does not
    // trigger tabChosen. start performs the first rebuild.
    connect(tabs_, &QTabBar::currentChanged, this, &ScheduleBrowserWindow::tabChosen);
}

ScheduleTab ScheduleBrowserWindow::tabAt(int index) const {
    // at() throws std::out_of_range for an index outside the shown tabs.
    return shownTabs_.at(static_cast<std::size_t>(index));
}

void ScheduleBrowserWindow::showTab(ScheduleTab tab) {
    const auto at = std::find(shownTabs_.begin(), shownTabs_.end(), tab);
    // A tab that is not shown is ignored. Otherwise the index change emits currentChanged, which
    // runs tabChosen. Choosing the tab that is already current emits nothing.
    if (at != shownTabs_.end()) tabs_->setCurrentIndex(static_cast<int>(at - shownTabs_.begin()));
}

void ScheduleBrowserWindow::start() {
    rebuild();
    list().setFocus();
}

void ScheduleBrowserWindow::rebuild() {
    // Each picker is visible only on the tab it serves. Search also needs a search callback,
    // matching the guard in search().
    pickDay_->setVisible(state_.tab == ScheduleTab::Day);
    pickCategory_->setVisible(state_.tab == ScheduleTab::AllByCategory);
    search_->setVisible(state_.tab == ScheduleTab::Selected && parts_.search);
    // The Selected tab lists only marked rows through selectedTasks, and the early return skips
    // setOrder. Without markedWalk it falls through to an order built by scheduleOrder.
    if (state_.tab == ScheduleTab::Selected && parts_.marked && parts_.markedWalk) {
        list().setSource(selectedTasks(table_, {parts_.marked, parts_.markedWalk}));
        return;
    }
    list().setOrder(scheduleOrder(state_, parts_.marked));
}

void ScheduleBrowserWindow::tabChosen(int index) {
    // QTabBar reports -1 when it has no current tab; that case is ignored.
    if (index < 0) return;
    state_.tab = tabAt(index);
    rebuild();
}

void ScheduleBrowserWindow::setSelectedDay(DayCount day) {
    state_.selectedDay = day;
    // Position 0 is taken to be the day tab, and its caption follows the new day.
    tabs_->setTabText(0, displayText(scheduleTabCaption(ScheduleTab::Day, day)));
    rebuild();
}

void ScheduleBrowserWindow::addTask() {
    // newScheduleTask draws on state_, so the new task reflects the current tab's day and
    // category.
    run(editTask(FormRequest::Insert, newScheduleTask(state_), state_.selectedDay));
}

void ScheduleBrowserWindow::changeTask() {
    if (!list().isEmpty())
        run(editTask(FormRequest::Change, table_.newRecord(), state_.selectedDay));
}

void ScheduleBrowserWindow::deleteTask() {
    if (!list().isEmpty())
        run(editTask(FormRequest::Delete, table_.newRecord(), state_.selectedDay));
}

// Does nothing on an empty list. The wizard itself runs in the rescheduling coroutine.
void ScheduleBrowserWindow::reschedule() {
    if (!list().isEmpty()) run(rescheduling());
}

Task<void> ScheduleBrowserWindow::rescheduling() {
    const std::optional<Record> task = co_await highlighted();
    // With no highlighted record, nothing happens.
    if (!task) co_return;
    // The wizard receives an Insert request with the highlighted task as its starting record. The
    // list is redisplayed afterwards to pick up the new row.
    co_await runSpecialEventWizard(this, parts_.task, FormRequest::Insert, *task);
    list().redisplay();
    list().setFocus();
}

void ScheduleBrowserWindow::runTaskNow() {
    if (!list().isEmpty()) run(runningNow());
}

Task<void> ScheduleBrowserWindow::runningNow() {
    const std::optional<Record> task = co_await highlighted();
    if (!task) co_return;
    RecordStore& store = parts_.task.store;
    // The History table is opened only for this run. If it cannot open, the task is not run, and a
    // halt is requested only when halt text is given.
    const OpenOutcome history = co_await store.useTable(store.history());
    if (!history.opened) {
        if (history.haltText) store.requestHalt(*history.haltText);
        co_return;
    }
    // The prompter lives on the coroutine frame, so it outlasts the awaited runNow.
    MessageBoxPrompter prompter(this);
    co_await runNow(RunNowParts{store, parts_.task.clock, prompter, parts_.task.sound,
                                parts_.messages, parts_.launcher},
                    *task);
    // The history table is released only after runNow has finished.
    store.releaseTable(store.history());
    list().redisplay();
    list().setFocus();
}

void ScheduleBrowserWindow::pickDay() { run(pickingDay()); }

Task<void> ScheduleBrowserWindow::pickingDay() {
    // No task: every day can be picked.
    const DayCount day = co_await calendar(this, state_.selectedDay, QString(), CalendarMode::None,
                                           nullptr, parts_.task.clock);
    // A 0 result leaves the selected day and the list as they were.
    if (day != 0) setSelectedDay(day);
    list().setFocus();
}

void ScheduleBrowserWindow::pickCategory() { run(pickingCategory()); }

Task<void> ScheduleBrowserWindow::pickingCategory() {
    // An empty result leaves the category and the list unchanged.
    const std::optional<std::string> picked = co_await runSelectCategories(this, store_);
    if (picked) {
        state_.category = *picked;
        rebuild();
    }
    list().setFocus();
}

void ScheduleBrowserWindow::search() {
    // Searching needs a search callback; without one the button is hidden and this does nothing.
    if (parts_.search) run(searching());
}

Task<void> ScheduleBrowserWindow::searching() {
    const std::optional<Record> found = co_await parts_.search(this);
    // The list jumps to the found record unless the Selected tab is showing and the record is
    // unmarked, because that tab lists only marked rows. For example, on the Day tab any found
    // record is reloaded at its position. Finding nothing just redisplays the list.
    const bool shown = found && (state_.tab != ScheduleTab::Selected || parts_.marked(*found));
    if (shown) {
        list().reload(TableHandle::positionOf(*found), *found);
    } else {
        list().redisplay();
    }
    list().setFocus();
}

void ScheduleBrowserWindow::menuChosen(const std::string& item) {
    // Labels are compared exactly as written in kSchedulePopupMenu, ampersands included.
    if (item == "&Add") addTask();
    if (item == "&Change") changeTask();
    if (item == "&Delete") deleteTask();
    if (item == "&Reschedule") reschedule();
    if (item == "Run &Now") runTaskNow();
}

void ScheduleBrowserWindow::contextMenuEvent(QContextMenuEvent* event) {
    const std::string text =
        list().isEmpty() ? "&Add|~&Change|~&Delete|-|~&Reschedule|~Run &Now" : kSchedulePopupMenu;
    popUpMenuText(this, event->globalPos(), text,
                  [this](int, const std::string& chosen) { menuChosen(chosen); });
}

QCoro::Task<void> runBrowseSchedule(BrowserParts parts, bool fullSchedule,
                                    std::function<void(QWidget*)> shown) {
    RecordStore& store = parts.task.store;
    // The tables open in the order Categories, Schedule, then the tag table. Each failure releases
    // only the tables already opened, in reverse order.
    const OpenOutcome categories = co_await store.useTable(store.categories());
    if (!categories.opened) {
        if (categories.haltText) store.requestHalt(*categories.haltText);
        co_return;
    }
    const OpenOutcome schedule = co_await store.useTable(store.schedule());
    if (!schedule.opened) {
        if (schedule.haltText) store.requestHalt(*schedule.haltText);
        store.releaseTable(store.categories());
        co_return;
    }
    // The "Selected" tab asks the tag table about every row it reads.
    const bool tags = static_cast<bool>(parts.marked);
    if (tags) {
        const OpenOutcome tagFile = co_await store.useTable(store.tagFile());
        if (!tagFile.opened) {
            if (tagFile.haltText) store.requestHalt(*tagFile.haltText);
            store.releaseTable(store.schedule());
            store.releaseTable(store.categories());
            co_return;
        }
    }
    // With no parent the window is top-level. openingTab chooses its first tab from fullSchedule.
    auto* window = new ScheduleBrowserWindow(nullptr, std::move(parts), openingTab(fullSchedule));
    // `shown` receives the window once it is shown.
    co_await showUntilClosed(window, std::move(shown));
    window->deleteLater();
    // Tables are released in the reverse of the order they were opened.
    if (tags) store.releaseTable(store.tagFile());
    store.releaseTable(store.schedule());
    store.releaseTable(store.categories());
}

}  // namespace chronoly
