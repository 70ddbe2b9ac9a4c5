#pragma once
// Messages and questions as real message boxes: modal to the window that
// asks (window-modal), so that no other window of the program is blocked,
// and answered through the event loop rather than a nested one. In an
// unattended run (unattended_run.h) no box opens: the run's answerer takes
// the message.
//
// A wait for something outside the program shows a small window of its own,
// "Waiting", with what is awaited and a "Cancel" button that gives the wait
// up; it blocks nothing, and the program's windows go on meanwhile.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "runtime/prompter.h"

namespace chronoly {

class MessageBoxPrompter final : public Prompter {
public:
    // Boxes open over `parent` (the active window when null).
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}

    void show(const Message& message, std::function<void(int)> answered) override;
    void beginWaiting(const std::string& text) override;
    void endWaiting() override;
    void pause(std::chrono::milliseconds delay, std::function<void(bool)> resumed) override;

    // For tests: every box opened so far stays reachable here until answered.
    static QList<QWidget*> openBoxes();
    // For tests: the waiting window while a wait is shown.
    QDialog* waitingWindow() const { return waitingWindow_; }

private:
    QPointer<QWidget> parent_;
    QPointer<QDialog> waitingWindow_;
    // Set by the waiting window's "Cancel"; shared with the pauses under way.
    std::shared_ptr<bool> waitGivenUp_ = std::make_shared<bool>(false);
};

}  // namespace chronoly
