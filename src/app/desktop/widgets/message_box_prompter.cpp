#include "app/desktop/widgets/message_box_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "app/desktop/widgets/unattended_run.h"

namespace chronoly {

namespace {

constexpr const char* kOpenBoxProperty = "chronolyPromptOpen";

struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};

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
    QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QString::fromStdString(message.caption));
    box->setText(QString::fromStdString(message.text));
    box->setIcon(iconOf(message.icon));
    box->setProperty(kOpenBoxProperty, true);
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
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

QList<QWidget*> MessageBoxPrompter::openBoxes() {
    QList<QWidget*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->property(kOpenBoxProperty).toBool() && w->isVisible()) boxes.append(w);
    }
    return boxes;
}

}  // namespace chronoly
