/*
 * Each MessageWindow shows one message and can copy it into the to-do list. It holds a use of the
 * Schedule table from the moment the table is granted until it closes or is destroyed, whichever
 * comes first. MessageWindowManager creates the windows, counts them open through the closed
 * callback, and steps each new one away from any visible window at the same top-left.
 */
#include "app/desktop/engine/message_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/desktop/widgets/widget_placement.h"
#include "engine/message_todo.h"
#include "runtime/text.h"

namespace chronoly {

MessageWindow::MessageWindow(RecordStore& store, std::string text, std::function<void()> closed)
    : store_(store), text_(std::move(text)), closed_(std::move(closed)) {
    setObjectName("messageWindow");
    // Closing deletes the window, which is why the manager keeps QPointers that turn null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Message");
    resize(420, 260);

    auto* shown = new QPlainTextEdit(this);
    shown->setObjectName("messageText");
    shown->setReadOnly(true);
    shown->setToolTip("Message to display");
    // The blanks that pad the stored text are nothing to read or copy.
    QString display = QString::fromStdString(trimRight(text_));
    display.replace("\r\n", "\n");
    shown->setPlainText(display);

    auto* add = new QPushButton("&Add to To Do List", this);
    add->setObjectName("addToDoButton");
    auto* close = new QPushButton("Cl&ose", this);
    close->setObjectName("closeButton");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(shown);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The item is written from the window's own copy, so the add needs
    // nothing of the window and may outlive it.
    connect(add, &QPushButton::clicked, this,
            [this] { startDetached(addMessageToToDo(store_, text_)); });
    // The table use is granted later; the window may close or be destroyed before that.
    startDetached(holdSchedule());
}

// The shared flag outlives the window, and holdSchedule checks it first, so it never reads
// released_ on a destroyed object.
MessageWindow::~MessageWindow() {
    *alive_ = false;
    release();
}

// If opening fails, any halt text goes to the store. If the window closed or was destroyed
// meanwhile, the use just granted is returned at once.
Task<void> MessageWindow::holdSchedule() {
    RecordStore& store = store_;
    const std::shared_ptr<bool> alive = alive_;
    const OpenOutcome outcome = co_await store.useTable(store.schedule());
    if (!outcome.opened) {
        if (outcome.haltText) store.requestHalt(*outcome.haltText);
        co_return;
    }
    if (!*alive || released_) {
        store.releaseTable(store.schedule());
        co_return;
    }
    holdsSchedule_ = true;
}

// Whether called from closeEvent or the destructor, the table release, placement save and closed
// callback happen once.
void MessageWindow::release() {
    if (released_) return;
    released_ = true;
    if (holdsSchedule_) store_.releaseTable(store_.schedule());
    holdsSchedule_ = false;
    savePlacement(*this, kMessageWindowSection);
    if (closed_) closed_();
}

void MessageWindow::closeEvent(QCloseEvent* event) {
    release();
    event->accept();
}

MessageWindowManager::~MessageWindowManager() {
    // Deleting a window runs release, which saves its placement and lowers the count.
    for (const QPointer<MessageWindow>& window : windows_) delete window.data();
}

void MessageWindowManager::open(const std::string& text) {
    auto* window = new MessageWindow(store_, text, [this] { --open_; });
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [](const QPointer<MessageWindow>& w) { return w.isNull(); }),
                   windows_.end());
    window->show();
    restorePlacement(*window, kMessageWindowSection);
    // A new window never hides one still open: it steps down and to the
    // right past every window at its place. Places are compared without
    // the window manager's frames, which a window just shown lacks yet.
    QRect place = window->geometry();
    // Repeats until a full pass finds no visible window at the place, since one step may land on
    // another window.
    for (bool taken = true; taken;) {
        taken = false;
        for (const QPointer<MessageWindow>& other : windows_) {
            if (other && other->isVisible() && other->geometry().topLeft() == place.topLeft()) {
                place.translate(kCascadeStep, kCascadeStep);
                taken = true;
            }
        }
    }
    window->setGeometry(place);
    windows_.emplace_back(window);
    ++open_;
}

std::vector<MessageWindow*> MessageWindowManager::windows() const {
    std::vector<MessageWindow*> open;
    for (const QPointer<MessageWindow>& window : windows_) {
        if (window && window->isVisible()) open.push_back(window.data());
    }
    return open;
}

}  // namespace chronoly
