/*
 * Shows one task's script steps in a two-column list and runs every command (add, change, delete,
 * move up, move down, and the first reading) as a coroutine through run(), which lets only one run
 * at a time by way of busy_. Each command ends by awaiting reload(), which reads the steps again
 * from the store and puts the highlight back on a stored position, or on the row that took its
 * place. Each row keeps its step's position under kPositionRole; highlighted() reads it back, and
 * edit() and move() use it to find the step in the table. runAddScripting opens the Scripting
 * table, shows the window, starts the first reading, awaits finished and only then releases the
 * table.
 */
#include "app/desktop/script/scripting_list_window.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/script/script_step_form.h"
#include "app/desktop/widgets/widget_placement.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// The row data that holds the step's stored position, as bytes; the row's text is only for display
// and is never read back.
constexpr int kPositionRole = Qt::UserRole;

QPushButton* commandButton(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Not auto-default, so a button that gets the focus does not become the dialog's default and
    // Return does not press it; Ctrl+Enter in the list is handled by eventFilter instead.
    button->setAutoDefault(false);
    return button;
}

QToolButton* arrowButton(Qt::ArrowType arrow, const char* name, const char* tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(tip);
    return button;
}

}  // namespace

ScriptingListWindow::ScriptingListWindow(QWidget* parent, RecordStore& store, std::int32_t taskId,
                                         std::function<void(QWidget*)> viewKeyList)
    : QDialog(parent), store_(store), taskId_(taskId), viewKeyList_(std::move(viewKeyList)) {
    setObjectName("addScripting");
    setWindowTitle("Scripting");
    resize(560, 320);

    list_ = new QTreeWidget(this);
    list_->setObjectName("stepList");
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Action", "Details"});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 190);
    // The filter sees the list's key presses before the tree does, so Insert, Delete and
    // Ctrl+Enter can start commands there.
    list_->installEventFilter(this);

    auto* up = arrowButton(Qt::UpArrow, "moveUpButton", "Move the highlighted item up", this);
    auto* down =
        arrowButton(Qt::DownArrow, "moveDownButton", "Move the highlighted item down", this);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch();

    auto* add = commandButton("&Add", "addButton", this);
    auto* change = commandButton("&Change", "changeButton", this);
    auto* remove = commandButton("&Delete", "deleteButton", this);
    auto* close = commandButton("Cl&ose", "closeButton", this);

    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(arrows);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    // Every command goes through run(), so a click that comes while another command or its form is
    // still pending is dropped.
    connect(add, &QPushButton::clicked, this, [this] { run(edit(FormRequest::Insert)); });
    connect(change, &QPushButton::clicked, this, [this] { run(edit(FormRequest::Change)); });
    connect(remove, &QPushButton::clicked, this, [this] { run(edit(FormRequest::Delete)); });
    connect(up, &QToolButton::clicked, this, [this] { run(move(MoveDirection::Up)); });
    connect(down, &QToolButton::clicked, this, [this] { run(move(MoveDirection::Down)); });
    // reject() ends in done() below, which does nothing while a command is busy.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this] { run(edit(FormRequest::Change)); });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(at); });
}

// With nothing current, reload takes row 0 and an empty highlight, so the first step is
// highlighted whenever the task has any.
void ScriptingListWindow::start() { run(reload({})); }

void ScriptingListWindow::run(Task<void> command) {
    // A command that arrives while another runs is never handed to startDetached.
    if (busy_) return;
    busy_ = true;
    // The callback runs when the command ends: it frees the window for the next command and, when
    // reload set closing_, rejects the window.
    startDetached(std::move(command), [this] {
        busy_ = false;
        // Queued, so that whoever awaits the window sees it finish even
        // when the very first reading failed.
        if (closing_)
            QMetaObject::invokeMethod(
                this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    });
}

// Reads the steps again and rebuilds the list. If loadScriptSteps yields nothing, the list is left
// as it was and closing_ is set for run() to act on.
Task<void> ScriptingListWindow::reload(std::string highlight) {
    // Taken before the list is cleared, so the highlight can fall back to the same row index; no
    // current row (-1) counts as row 0.
    const int row = std::max(list_->indexOfTopLevelItem(list_->currentItem()), 0);
    // An empty argument means the step highlighted now.
    if (highlight.empty()) highlight = highlighted();
    const std::optional<std::vector<ScriptStepLine>> lines =
        co_await loadScriptSteps(store_, taskId_);
    if (!lines) {
        closing_ = true;
        co_return;
    }
    list_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const ScriptStepLine& line : *lines) {
        auto* item =
            new QTreeWidgetItem(list_, {displayText(line.action), displayText(line.details)});
        item->setData(0, kPositionRole, QByteArray::fromStdString(line.position));
        if (!highlight.empty() && line.position == highlight) current = item;
    }
    // Example: five rows with the last one (row 4) deleted leaves four, and min(4, 3) highlights
    // the new last row.
    if (!current && list_->topLevelItemCount() > 0) {
        // The step is gone: the one that took its place.
        current = list_->topLevelItem(std::min(row, list_->topLevelItemCount() - 1));
    }
    if (current) list_->setCurrentItem(current);
}

std::string ScriptingListWindow::highlighted() const {
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->data(0, kPositionRole).toByteArray().toStdString() : std::string();
}

// For Insert the record gets only its task ID, and the form reserves the step. For Change and
// Delete nothing happens without a highlighted row, and the step is read again by its position.
Task<void> ScriptingListWindow::edit(FormRequest request) {
    Record step = store_.scripting().newRecord();
    std::string highlight = highlighted();
    if (request == FormRequest::Insert) {
        step.setNumber(scr::Id, taskId_);
    } else {
        if (highlight.empty()) co_return;
        // The step as it is stored now, which may not be what the list shows.
        if (!store_.scripting().reget(highlight, step)) {
            // The step could not be read back: a warning is shown and the list is read again, so a
            // row that is gone disappears from it.
            co_await store_.showWarning(35, "Scripting");
            co_await reload(highlight);
            co_return;
        }
    }
    // A copy is moved into the call, so viewKeyList_ stays whole for later commands.
    std::function<void(QWidget*)> viewKeyList = viewKeyList_;
    const RecordFormResult result =
        co_await runUpdateScripting(this, store_, request, std::move(step), std::move(viewKeyList));
    // When the form reports a position, such as a newly inserted step's, the highlight goes there;
    // otherwise it stays on the step that was highlighted.
    if (!result.position.empty()) highlight = result.position;
    co_await reload(highlight);
}

// Nothing happens without a highlighted row. Afterwards the list is read again with the highlight
// on the position the step had; when no row has it, reload falls back to the same row index.
Task<void> ScriptingListWindow::move(MoveDirection direction) {
    const std::string position = highlighted();
    if (position.empty()) co_return;
    co_await moveStep(store_, position, direction);
    co_await reload(position);
}

// Ignored while a command runs. Add is always offered; Change and Delete are dimmed when the list
// is empty. The menu deletes itself once closed.
void ScriptingListWindow::showPopup(const QPoint& at) {
    if (busy_) return;
    auto* menu = new QMenu(this);
    menu->setObjectName("stepPopup");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool empty = list_->topLevelItemCount() == 0;
    QAction* add = menu->addAction("&Add");
    QAction* change = menu->addAction("&Change");
    QAction* remove = menu->addAction("&Delete");
    change->setEnabled(!empty);
    remove->setEnabled(!empty);
    connect(add, &QAction::triggered, this, [this] { run(edit(FormRequest::Insert)); });
    connect(change, &QAction::triggered, this, [this] { run(edit(FormRequest::Change)); });
    connect(remove, &QAction::triggered, this, [this] { run(edit(FormRequest::Delete)); });
    // The context-menu point is in the viewport's coordinates, so it is mapped from the viewport,
    // not from the tree.
    menu->popup(list_->viewport()->mapToGlobal(at));
}

// Insert and Delete count only with no modifier; Return or keypad Enter opens Change when Ctrl is
// among the modifiers. Handled keys return true so the tree never sees them, and a plain Return
// goes on as usual.
bool ScriptingListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            run(edit(FormRequest::Insert));
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            run(edit(FormRequest::Delete));
            return true;
        }
        if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
            run(edit(FormRequest::Change));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Every way of closing (Close, Escape, the title bar) ends here. While busy it is refused, so the
// command's form or message answers first; otherwise the placement is saved before the window
// closes.
void ScriptingListWindow::done(int result) {
    // A command's form or message answers first.
    if (busy_) return;
    savePlacement(*this, kAddScriptingSection);
    QDialog::done(result);
}

// When the table cannot be opened, no window opens, and a halt is requested only if a halt text
// came back.
QCoro::Task<void> runAddScripting(QWidget* parent, RecordStore& store, std::int32_t taskId,
                                  std::function<void(QWidget*)> viewKeyList) {
    const OpenOutcome scripting = co_await store.useTable(store.scripting());
    if (!scripting.opened) {
        if (scripting.haltText) store.requestHalt(*scripting.haltText);
        co_return;
    }
    auto* window = new ScriptingListWindow(parent, store, taskId, std::move(viewKeyList));
    window->open();
    // Placement is restored after open(), so it applies to the window as shown.
    restorePlacement(*window, kAddScriptingSection);
    window->start();
    co_await qCoro(window, &QDialog::finished);
    // Later, not now: the window may be finishing from inside one of its
    // own buttons' signals.
    window->deleteLater();
    // Released only after finished, so the table stays open for every command the window runs.
    store.releaseTable(store.scripting());
}

}  // namespace chronoly
