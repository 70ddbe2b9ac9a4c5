#pragma once
// Messages and questions as real message boxes: modal to the window that
// asks (window-modal), so that no other window of the program is blocked,
// and answered through the event loop rather than a nested one. In an
// unattended run (unattended_run.h) no box opens: the run's answerer takes
// the message.

#include <QPointer>
#include <QWidget>

#include "runtime/prompter.h"

namespace chronoly {

class MessageBoxPrompter final : public Prompter {
public:
    // Boxes open over `parent` (the active window when null).
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}

    void show(const Message& message, std::function<void(int)> answered) override;

    // For tests: every box opened so far stays reachable here until answered.
    static QList<QWidget*> openBoxes();

private:
    QPointer<QWidget> parent_;
};

}  // namespace chronoly
