/*
 * A window-modal progress dialog, shown while ProgressWindowRunner::run drives a ProgressJob one
 * step per pass of the event loop. The window only records that the user cancelled; run checks
 * that before every step, updates the texts after each step, and returns false when the user
 * cancelled or the window was gone before a step.
 */
#include "app/desktop/search/progress_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/callback_awaitable.h"

namespace chronoly {

ProgressWindow::ProgressWindow(QWidget* parent, const ProgressLook& look)
    : QDialog(parent),
      percent_(new QLabel(this)),
      count_(new QLabel(this)),
      cancellable_(look.cancellable) {
    setObjectName(QString::fromStdString(look.windowName));
    setWindowTitle(QString::fromStdString(look.text));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromStdString(look.text), this);
    text->setObjectName("progressText");
    layout->addWidget(text);
    percent_->setObjectName("percent");
    count_->setObjectName("count");
    layout->addWidget(percent_);
    layout->addWidget(count_);
    if (look.cancellable) {
        auto* cancel = new QPushButton("Cancel", this);
        cancel->setObjectName("cancelButton");
        connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
        layout->addWidget(cancel);
    }
}

// Escape and the close button land here: when cancellable they mark the window cancelled, but
// never close it, which is left to run().
void ProgressWindow::reject() {
    if (cancellable_) cancelled_ = true;
}

void ProgressWindow::showProgress(const ProgressJob& job) {
    const QString percent = QString::fromStdString(job.percentText());
    const QString count = QString::fromStdString(job.countText());
    // Both texts unchanged: no redraw, and redraws_ counts only real updates.
    if (percent == percent_->text() && count == count_->text()) return;
    percent_->setText(percent);
    count_->setText(count);
    ++redraws_;
}

Task<bool> ProgressWindowRunner::run(ProgressLook look, ProgressJob& job) {
    // A QPointer, so a window deleted elsewhere, for example with its parent, reads as null.
    QPointer<ProgressWindow> window = new ProgressWindow(parent_, look);
    window->setWindowModality(Qt::WindowModal);
    window->open();
    bool cancelled = false;
    for (;;) {
        // The next tick: one pass of the event loop later.
        QPointer<ProgressWindow> ticking = window;
        CallbackAwaitable<bool> tick([ticking](auto done) {
            // A zero-delay timer lets the event loop paint and deliver Cancel clicks between
            // steps, and reports whether the window still exists.
            QTimer::singleShot(0, [ticking, done] { done(!ticking.isNull()); });
        });
        const bool alive = co_await tick;
        if (!alive || window->cancelled()) {
            cancelled = true;
            break;
        }
        const bool more = co_await job.step();
        // A window that vanished during the step ends the loop with cancelled left false.
        if (!window) break;
        window->showProgress(job);
        if (!more) break;
    }
    if (window) {
        // Hidden at once and deleted on a later pass of the event loop.
        window->hide();
        window->deleteLater();
    }
    co_return !cancelled;
}

}  // namespace chronoly
