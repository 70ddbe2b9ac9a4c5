#pragma once
// The message window of a task that shows a message: one window per
// performed message task, each with its own copy of the text, open side by
// side until the user closes them. Not modal: nothing waits for it.
//
// While open a window holds the Schedule table (use count), and it can copy
// its message into the to-do list.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scheduler_services.h"
#include "store/records/record_store.h"

namespace chronoly {

inline constexpr const char* kMessageWindowSection = "ShowMessage";

class MessageWindow final : public QWidget {
    Q_OBJECT
public:
    // `closed` runs once, when the window closes.
    MessageWindow(RecordStore& store, std::string text, std::function<void()> closed);
    ~MessageWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Task<void> holdSchedule();
    void release();

    RecordStore& store_;
    const std::string text_;
    std::function<void()> closed_;
    bool holdsSchedule_ = false;
    bool released_ = false;
    // The window is gone when an open still under way comes back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The program's message windows, counted while open; the scheduler asks
// for a new one only while fewer than its limit are open.
class MessageWindowManager final : public MessageWindows {
public:
    // How far a new window steps away from one at its place.
    static constexpr int kCascadeStep = 28;

    explicit MessageWindowManager(RecordStore& store) : store_(store) {}
    // Closes the windows still open, as the end of the program does.
    ~MessageWindowManager() override;
    MessageWindowManager(const MessageWindowManager&) = delete;
    MessageWindowManager& operator=(const MessageWindowManager&) = delete;

    int openCount() const override { return open_; }
    void open(const std::string& text) override;

    // The windows open now, oldest first.
    std::vector<MessageWindow*> windows() const;

private:
    RecordStore& store_;
    int open_ = 0;
    std::vector<QPointer<MessageWindow>> windows_;
};

}  // namespace chronoly
