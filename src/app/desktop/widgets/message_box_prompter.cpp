/*
 * Implements the prompter with Qt windows. show() opens a non-blocking message box and reports the
 * answer through a callback. beginWaiting and endWaiting keep one waiting dialog with a moving bar
 * and Cancel, and pause() resumes from a timer. Each of show(), beginWaiting and endWaiting hands
 * over to unattendedAnswerer() when it returns one. waitGivenUp_ is the flag the waiting window's
 * Cancel sets and pause's callbacks read. Open boxes carry a property so openBoxes() can find them
 * among the top-level widgets.
 */
#include "app/desktop/widgets/message_box_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/desktop/widgets/unattended_run.h"

namespace chronoly {

namespace {

// True while a box waits for an answer; cleared as soon as it is answered, even if the box is
// still visible.
constexpr const char* kOpenBoxProperty = "chronolyPromptOpen";

struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};

// Maps the prompter's button flags to Qt's standard buttons, for both building the box and reading
// the click back.
constexpr ButtonMap kButtons[] = {
    {button::kOk, QMessageBox::Ok},         {button::kYes, QMessageBox::Yes},
    {button::kNo, QMessageBox::No},         {button::kRetry, QMessageBox::Retry},
    {button::kCancel, QMessageBox::Cancel},
};

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxPrompter::show(const Message& message, std::function<void(int)> answered) {
    if (Prompter* answerer = unattendedAnswerer()) {
        answerer->show(message, std::move(answered));
        return;
    }
    // Without its own parent the box goes over the active window; with no window at all it is
    // application-modal.
    QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QString::fromStdString(message.caption));
    box->setText(QString::fromStdString(message.text));
    box->setIcon(iconOf(message.icon));
    box->setProperty(kOpenBoxProperty, true);
    // message.buttons is a set of flags; each flag present adds its Qt button.
    QMessageBox::StandardButtons buttons;
    for (const ButtonMap& b : kButtons) {
        if (message.buttons & b.ours) buttons |= b.qt;
    }
    box->setStandardButtons(buttons);
    for (const ButtonMap& b : kButtons) {
        if (message.defaultButton == b.ours) box->setDefaultButton(b.qt);
    }
    // Closing the box any other way counts as its Cancel, No or OK.
    const int escape = (message.buttons & button::kCancel) ? button::kCancel
                       : (message.buttons & button::kNo)   ? button::kNo
                                                           : message.defaultButton;
    // Both handlers share `done` so that `answered` runs once: a click emits buttonClicked and
    // then finished, and only the first of them counts.
    auto done = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [box, answered, done](QAbstractButton* clicked) {
                         const auto standard = box->standardButton(clicked);
                         for (const ButtonMap& b : kButtons) {
                             if (b.qt == standard && !*done) {
                                 *done = true;
                                 box->setProperty(kOpenBoxProperty, false);
                                 answered(b.ours);
                                 return;
                             }
                         }
                     });
    QObject::connect(box, &QDialog::finished, box, [box, answered, done, escape](int) {
        if (*done) return;
        *done = true;
        box->setProperty(kOpenBoxProperty, false);
        answered(escape);
    });
    // open() returns at once; the answer arrives later through the handlers above.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

void MessageBoxPrompter::beginWaiting(const std::string& text) {
    if (Prompter* answerer = unattendedAnswerer()) {
        answerer->beginWaiting(text);
        return;
    }
    *waitGivenUp_ = false;
    if (!waitingWindow_) {
        auto* window = new QDialog(parent_ ? parent_.data() : QApplication::activeWindow());
        window->setObjectName("waitingWindow");
        window->setWindowTitle("Waiting");
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* label = new QLabel(window);
        label->setObjectName("waitingText");
        label->setWordWrap(true);
        auto* bar = new QProgressBar(window);
        bar->setObjectName("waitingBar");
        bar->setRange(0, 0);  // no end known: the bar just moves
        bar->setAccessibleName("Waiting");
        auto* cancel = new QPushButton("Cancel", window);
        cancel->setObjectName("cancelButton");
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(label);
        layout->addWidget(bar);
        layout->addLayout(buttons);
        window->setMinimumWidth(360);
        // Giving up, by the button or the close box, ends the wait at its
        // next look; the window goes with the wait.
        const std::shared_ptr<bool> givenUp = waitGivenUp_;
        QObject::connect(cancel, &QPushButton::clicked, window, [givenUp, window] {
            *givenUp = true;
            // Cancel disables the window instead of closing it, so it stays until endWaiting
            // closes it.
            window->setEnabled(false);
        });
        // rejected also covers the close box and Escape.
        QObject::connect(window, &QDialog::rejected, window, [givenUp] { *givenUp = true; });
        waitingWindow_ = window;
    }
    auto* label = waitingWindow_->findChild<QLabel*>("waitingText");
    label->setText(QString::fromStdString(text));
    label->setAccessibleName(label->text());
    waitingWindow_->show();
    waitingWindow_->raise();
}

void MessageBoxPrompter::endWaiting() {
    if (Prompter* answerer = unattendedAnswerer()) {
        answerer->endWaiting();
        return;
    }
    // The window's closing is not the user's giving up: the wait is over,
    // and the next one starts afresh.
    waitGivenUp_ = std::make_shared<bool>(false);
    // Closing the dialog goes through reject and sets the flag its handlers hold. Because that
    // flag was replaced just before, the next wait does not start as given up.
    if (waitingWindow_) waitingWindow_->close();
}

void MessageBoxPrompter::pause(std::chrono::milliseconds delay, std::function<void(bool)> resumed) {
    // From the event loop, so that every window goes on meanwhile.
    const std::shared_ptr<bool> givenUp = waitGivenUp_;
    // resumed gets false if the wait that was current when pause was called has been given up, and
    // true otherwise.
    QTimer::singleShot(delay, [givenUp, resumed = std::move(resumed)] { resumed(!*givenUp); });
}

// Lists only boxes that are visible and still wait for an answer.
QList<QWidget*> MessageBoxPrompter::openBoxes() {
    QList<QWidget*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->property(kOpenBoxProperty).toBool() && w->isVisible()) boxes.append(w);
    }
    return boxes;
}

}  // namespace chronoly
