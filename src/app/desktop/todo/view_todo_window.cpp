#include "app/desktop/todo/view_todo_window.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/desktop/todo/update_todo_form.h"
#include "app/desktop/widgets/menu_popup.h"
#include "app/desktop/widgets/paged_list.h"
#include "app/desktop/widgets/widget_placement.h"
#include "runtime/ini_file.h"
#include "store/layout/tables.h"
#include "todo/todo_list.h"

namespace chronoly {

namespace {

// "~done.ico": a green tick; "~notdone.ico": an empty round box.
QIcon statusIcon(bool done) {
    QPixmap pixmap(16, 16);
    // The pixmap starts transparent, so only the tick or the circle is drawn over the row.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (done) {
        p.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        p.setPen(QPen(QColor(96, 96, 96), 1.4));
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    }
    return QIcon(pixmap);
}

}  // namespace

ViewToDoWindow::ViewToDoWindow(RecordStore& store, QWidget* parent)
    : ListWindow(parent, store, store.todo(), kViewToDoSection) {
    nameTableAs("Todo");
    setObjectName("VIEWTODO$QUICKWINDOW");
    setWindowTitle("To Do List");
    resize(460, 340);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("orderTabs");
    for (const ToDoTab& tab : toDoTabs()) tabs_->addTab(QString::fromUtf8(tab.caption.data()));
    // The list starts in the first tab's order, which matches the tab bar's first current tab.
    auto* list = new PagedList(store.todo(), toDoTabs()[0].key, toDoColumns(), this);
    list->grid()->setAccessibleName("To Do List");
    list->setIcons({{kDoneIcon, statusIcon(true)}, {kNotDoneIcon, statusIcon(false)}});
    list->setPopupMenu(kToDoPopupMenu, {"&Change", "&Delete", "&Toggle Done"});
    setList(list);

    auto* insert = commandButton("&Insert", "insertButton");
    auto* change = commandButton("&Change", "changeButton");
    auto* remove = commandButton("&Delete", "deleteButton");
    auto* toggle = commandButton("&Toggle Done Status", "toggleButton");
    auto* close = commandButton("Cl&ose", "closeButton");
    QHBoxLayout* buttons = buttonRow({insert, change, remove, toggle}, close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    connect(insert, &QPushButton::clicked, this, &ViewToDoWindow::insertItem);
    connect(change, &QPushButton::clicked, this, &ViewToDoWindow::changeItem);
    connect(remove, &QPushButton::clicked, this, &ViewToDoWindow::deleteItem);
    connect(toggle, &QPushButton::clicked, this, &ViewToDoWindow::toggleItem);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &PagedList::insertRequested, this, &ViewToDoWindow::insertItem);
    connect(list, &PagedList::changeRequested, this, &ViewToDoWindow::changeItem);
    connect(list, &PagedList::deleteRequested, this, &ViewToDoWindow::deleteItem);
    connect(list, &PagedList::menuChosen, this, &ViewToDoWindow::menuChosen);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        // QTabBar reports -1 when it has no current tab; that is skipped rather than used as an
        // index.
        if (tab >= 0) this->list().setOrder({toDoTabs()[static_cast<std::size_t>(tab)].key});
    });
}

void ViewToDoWindow::start() {
    const std::string saved = readIniString(kIniFile, kViewToDoSection, kColumnLayoutKey, "");
    // Saved widths are applied only when they parse for the current column count; otherwise the
    // list keeps its default widths.
    if (const auto widths = parseColumnLayout(saved, toDoColumns().size())) {
        list().setColumnWidths(*widths);
    }
    list().reload();
    list().setFocus();
}

void ViewToDoWindow::insertItem() { run(edit(FormRequest::Insert)); }

void ViewToDoWindow::changeItem() {
    // Change and Delete need a highlighted row, so an empty list ignores them.
    if (!list().isEmpty()) run(edit(FormRequest::Change));
}

void ViewToDoWindow::deleteItem() {
    if (!list().isEmpty()) run(edit(FormRequest::Delete));
}

void ViewToDoWindow::toggleItem() {
    // A toggle is also refused while another action runs.
    if (busy() || list().isEmpty()) return;
    const std::string position = list().currentPosition();
    // The position and the record before the toggle are taken first, so the reload can return to
    // that row.
    const Record before = *list().currentRecord();
    toggleDone(table_, position);
    list().reload(position, before);
}

Task<void> ViewToDoWindow::edit(FormRequest request) {
    // For an insert this blank record is passed, and runUpdateTodo replaces it with a new item.
    Record item = table_.newRecord();
    if (request != FormRequest::Insert) {
        std::optional<Record> stored = co_await highlighted();
        // No highlighted record means no form.
        if (!stored) co_return;
        item = std::move(*stored);
    }
    const RecordFormResult result = co_await runUpdateTodo(this, store_, request, std::move(item));
    // The form's response and position tell the list window how to refresh.
    formReturned(result.response, result.position);
}

void ViewToDoWindow::menuChosen(const std::string& item) {
    // The strings must match the menu texts exactly; the list menu names "&Change", "&Delete" and
    // "&Toggle Done", and the window's menus also offer "&Add".
    if (item == "&Add") insertItem();
    if (item == "&Change") changeItem();
    if (item == "&Delete") deleteItem();
    if (item == "&Toggle Done") toggleItem();
}

void ViewToDoWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The window's own menu, where the list does not cover it.
    std::string text = kToDoPopupMenu;
    // An empty list gets this menu text in place of kToDoPopupMenu.
    if (list().isEmpty()) text = "&Add|~&Change|~&Delete|-|~&Toggle Done|Cancel";
    popUpMenuText(this, event->globalPos(), text,
                  [this](int, const std::string& chosen) { menuChosen(chosen); });
}

void ViewToDoWindow::closing() {
    // This writes the same key that start() reads, so the widths return the next time the window
    // opens.
    writeIniString(kIniFile, kViewToDoSection, kColumnLayoutKey,
                   columnLayoutText(list().columnWidths()));
}

QCoro::Task<void> runViewToDo(RecordStore& store) {
    const OpenOutcome todo = co_await store.useTable(store.todo());
    // If the table did not open, no window is shown; a halt is requested only when the outcome
    // carries its text.
    if (!todo.opened) {
        if (todo.haltText) store.requestHalt(*todo.haltText);
        co_return;
    }
    auto* window = new ViewToDoWindow(store);
    co_await showUntilClosed(window);
    window->deleteLater();
    // The table is released only after the window has closed.
    store.releaseTable(store.todo());
}

}  // namespace chronoly
