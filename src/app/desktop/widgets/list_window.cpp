/*
 * Implements what list windows share. run() lets one command coroutine run at a time, and busy_
 * and closing_ together decide when the window may close. A read failure sets closing_, shows
 * warning 35 and closes the window once no command runs. highlighted() and formReturned() re-read
 * the record by position around a form. showUntilClosed opens the window, restores its placement,
 * starts the list and awaits finished.
 */
#include "app/desktop/widgets/list_window.h"

#include <QCoroSignal>
#include <QEvent>
#include <QPushButton>

#include "app/desktop/widgets/widget_placement.h"

namespace chronoly {

ListWindow::ListWindow(QWidget* parent, RecordStore& store, Table& table, const char* section)
    : QDialog(parent), store_(store), table_(table), section_(section), tableName_(table.name()) {}

void ListWindow::setList(PagedList* list) {
    list_ = list;
    connect(list_, &PagedList::readFailed, this, &ListWindow::readFailed);
}

// A command started while busy or closing is dropped, not queued. If a read failure arrived
// meanwhile, the finish callback queues done() so it runs after the command has unwound.
void ListWindow::run(Task<void> command) {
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

// An empty position or a failed reget means the record is gone; the redisplay removes it from the
// page.
Task<std::optional<Record>> ListWindow::highlighted() {
    Record record = table_.newRecord();
    const std::string position = list_->currentPosition();
    if (!position.empty() && table_.reget(position, record)) co_return record;
    co_await store_.showWarning(35, tableName_);
    list_->redisplay();
    co_return std::nullopt;
}

// The list is rebuilt on the record only when the form completed and the record can still be read
// at `position`.
void ListWindow::formReturned(FormResponse response, const std::string& position) {
    Record stored = table_.newRecord();
    if (response == FormResponse::Completed && !position.empty() &&
        table_.reget(position, stored)) {
        list_->reload(position, stored);
    } else {
        list_->redisplay();
    }
    list_->setFocus();
}

QPushButton* ListWindow::commandButton(const char* text, const char* name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* ListWindow::buttonRow(std::initializer_list<QPushButton*> commands,
                                   QPushButton* close) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : commands) row->addWidget(b);
    row->addStretch();
    row->addWidget(close);
    return row;
}

void ListWindow::readFailed() {
    if (closing_) return;
    closing_ = true;
    if (busy_) return;  // the command under way closes the window at its end
    // busy_ is held during the warning so done() and new commands wait, then it is cleared just
    // before closing.
    busy_ = true;
    startDetached(store_.showWarning(35, tableName_), [this](int) {
        busy_ = false;
        done(QDialog::Rejected);
    });
}

void ListWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // What another window or copy changed shows when the list is back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && list_ && !busy_ &&
        !closing_) {
        list_->redisplay();
    }
}

void ListWindow::done(int result) {
    // While a command runs, closing is refused; run() or readFailed closes the window once it
    // ends. closing() comes before the placement is saved.
    if (busy_) return;
    closing();
    savePlacement(*this, section_);
    QDialog::done(result);
}

QCoro::Task<void> showUntilClosed(ListWindow* window, std::function<void(QWidget*)> shown) {
    // With a parent, open() shows it window-modal without blocking; without one it is shown
    // modeless. start() follows restorePlacement.
    if (window->parentWidget() != nullptr) {
        window->setWindowModality(Qt::WindowModal);
        window->open();
    } else {
        window->show();
    }
    restorePlacement(*window, window->section());
    window->start();
    if (shown) shown(window);
    co_await qCoro(window, &QDialog::finished);
}

}  // namespace chronoly
