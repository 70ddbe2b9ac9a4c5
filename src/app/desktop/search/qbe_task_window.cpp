/*
 * Builds the question window with four buttons and awaits its answer. In the constructor, each
 * button is wired to store its action in chosen_, or nothing for "&Cancel", and then accept or
 * reject the window. askSearchAction opens the window, waits for finished, and reads chosen()
 * before scheduling the deletion. It returns nothing unless the window was accepted.
 */
#include "app/desktop/search/qbe_task_window.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace chronoly {

QbeTaskWindow::QbeTaskWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("QBETASK_$WINDOW");
    setWindowTitle("Search the Schedule");
    auto* prompt = new QLabel("What do you want to do?", this);
    prompt->setObjectName("prompt");
    auto* buttons = new QHBoxLayout;
    struct Choice {
        const char* text;
        const char* name;
        std::optional<SearchAction> action;
    };
    for (const Choice& c : {Choice{"&Edit", "editButton", SearchAction::Edit},
                            Choice{"&Select", "selectButton", SearchAction::Select},
                            Choice{"&Unselect", "unselectButton", SearchAction::Unselect},
                            Choice{"&Cancel", "cancelButton", std::nullopt}}) {
        auto* b = new QPushButton(c.text, this);
        b->setObjectName(c.name);
        // With auto-default off, focus on a button does not make it the Enter button; only Edit,
        // made default at the end, answers Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        // The action is copied out of the temporary list, so the lambda holds its own value after
        // the loop ends.
        const std::optional<SearchAction> action = c.action;
        connect(b, &QPushButton::clicked, this, [this, action] {
            chosen_ = action;
            if (action) {
                accept();
            } else {
                reject();
            }
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(buttons);
    // This relies on the object name given in the loop above.
    findChild<QPushButton*>("editButton")->setDefault(true);
}

QCoro::Task<std::optional<SearchAction>> askSearchAction(QWidget* parent) {
    auto* window = new QbeTaskWindow(parent);
    window->setWindowModality(Qt::WindowModal);
    window->open();
    const int result = co_await qCoro(window, &QDialog::finished);
    // The choice is read before deleteLater schedules the window's deletion.
    const std::optional<SearchAction> chosen = window->chosen();
    window->deleteLater();
    // Escape or the title bar rejects the window without a button, so the result decides and not
    // chosen_.
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return chosen;
}

}  // namespace chronoly
