#include "app/desktop/todo/view_todo_window.h"

#include <QContextMenuEvent>
#include <QCoroSignal>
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

QPushButton* commandButton(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ViewToDoWindow::ViewToDoWindow(RecordStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName("VIEWTODO$QUICKWINDOW");
    setWindowTitle("To Do List");
    resize(460, 340);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("orderTabs");
    for (const ToDoTab& tab : toDoTabs()) tabs_->addTab(QString::fromUtf8(tab.caption.data()));
    list_ = new PagedList(store.todo(), toDoTabs()[0].key, toDoColumns(), this);
    list_->grid()->setAccessibleName("To Do List");
    list_->setIcons({{kDoneIcon, statusIcon(true)}, {kNotDoneIcon, statusIcon(false)}});
    list_->setPopupMenu(kToDoPopupMenu, {"&Change", "&Delete", "&Toggle Done"});

    auto* insert = commandButton("&Insert", "insertButton", this);
    auto* change = commandButton("&Change", "changeButton", this);
    auto* remove = commandButton("&Delete", "deleteButton", this);
    auto* toggle = commandButton("&Toggle Done Status", "toggleButton", this);
    auto* close = commandButton("Cl&ose", "closeButton", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(insert);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    buttons->addWidget(toggle);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(insert, &QPushButton::clicked, this, &ViewToDoWindow::insertItem);
    connect(change, &QPushButton::clicked, this, &ViewToDoWindow::changeItem);
    connect(remove, &QPushButton::clicked, this, &ViewToDoWindow::deleteItem);
    connect(toggle, &QPushButton::clicked, this, &ViewToDoWindow::toggleItem);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &PagedList::insertRequested, this, &ViewToDoWindow::insertItem);
    connect(list_, &PagedList::changeRequested, this, &ViewToDoWindow::changeItem);
    connect(list_, &PagedList::deleteRequested, this, &ViewToDoWindow::deleteItem);
    connect(list_, &PagedList::menuChosen, this, &ViewToDoWindow::menuChosen);
    connect(list_, &PagedList::readFailed, this, &ViewToDoWindow::readFailed);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0) list_->setOrder({toDoTabs()[static_cast<std::size_t>(tab)].key});
    });
}

void ViewToDoWindow::start() {
    const std::string saved = readIniString(kIniFile, kViewToDoSection, kColumnLayoutKey, "");
    if (const auto widths = parseColumnLayout(saved, toDoColumns().size())) {
        list_->setColumnWidths(*widths);
    }
    list_->reload();
    list_->setFocus();
}

void ViewToDoWindow::run(Task<void> command) {
    if (busy_ || closing_) return;
    busy_ = true;
    startDetached(std::move(command), [this] {
        busy_ = false;
        if (closing_) {
            QMetaObject::invokeMethod(
                this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
        }
    });
}

void ViewToDoWindow::insertItem() { run(edit(FormRequest::Insert)); }

void ViewToDoWindow::changeItem() {
    if (!list_->isEmpty()) run(edit(FormRequest::Change));
}

void ViewToDoWindow::deleteItem() {
    if (!list_->isEmpty()) run(edit(FormRequest::Delete));
}

void ViewToDoWindow::toggleItem() {
    if (busy_ || list_->isEmpty()) return;
    const std::string position = list_->currentPosition();
    const Record before = *list_->currentRecord();
    toggleDone(store_.todo(), position);
    list_->reload(position, before);
}

Task<void> ViewToDoWindow::edit(FormRequest request) {
    Record item = store_.todo().newRecord();
    std::string position;
    if (request != FormRequest::Insert) {
        position = list_->currentPosition();
        // The item as it is stored now, which may not be what the list shows.
        if (position.empty() || !store_.todo().reget(position, item)) {
            co_await store_.showWarning(35, "Todo");
            list_->redisplay();
            co_return;
        }
    }
    const ToDoFormResult result = co_await runUpdateTodo(this, store_, request, std::move(item));
    if (result.response == FormResponse::Completed && !result.position.empty()) {
        Record stored = store_.todo().newRecord();
        if (store_.todo().reget(result.position, stored)) {
            list_->reload(result.position, stored);
        } else {
            list_->redisplay();
        }
    } else {
        list_->redisplay();
    }
    list_->setFocus();
}

void ViewToDoWindow::menuChosen(const std::string& item) {
    if (item == "&Add") insertItem();
    if (item == "&Change") changeItem();
    if (item == "&Delete") deleteItem();
    if (item == "&Toggle Done") toggleItem();
}

void ViewToDoWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The window's own menu, where the list does not cover it.
    std::string text = kToDoPopupMenu;
    if (list_->isEmpty()) text = "&Add|~&Change|~&Delete|-|~&Toggle Done|Cancel";
    popUpMenuText(this, event->globalPos(), text,
                  [this](int, const std::string& chosen) { menuChosen(chosen); });
}

void ViewToDoWindow::readFailed() {
    if (closing_) return;
    closing_ = true;
    if (busy_) return;  // the command under way closes the window at its end
    busy_ = true;
    startDetached(store_.showWarning(35, "Todo"), [this](int) {
        busy_ = false;
        done(QDialog::Rejected);
    });
}

void ViewToDoWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // What another window or copy changed shows when the list is back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !busy_ && !closing_) {
        list_->redisplay();
    }
}

void ViewToDoWindow::done(int result) {
    if (busy_) return;
    writeIniString(kIniFile, kViewToDoSection, kColumnLayoutKey,
                   columnLayoutText(list_->columnWidths()));
    savePlacement(*this, kViewToDoSection);
    QDialog::done(result);
}

QCoro::Task<void> runViewToDo(RecordStore& store) {
    const OpenOutcome todo = co_await store.useTable(store.todo());
    if (!todo.opened) {
        if (todo.haltText) store.requestHalt(*todo.haltText);
        co_return;
    }
    auto* window = new ViewToDoWindow(store);
    window->show();
    restorePlacement(*window, kViewToDoSection);
    window->start();
    co_await qCoro(window, &QDialog::finished);
    window->deleteLater();
    store.releaseTable(store.todo());
}

}  // namespace chronoly
