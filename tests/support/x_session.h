#pragma once
// A virtual X server (Xvfb) of the test's own, and optionally the openbox
// window manager on it. DISPLAY is set for the test process, so that the
// programs it starts find the server too.

#include <functional>
#include <memory>
#include <string>

#include "support/child_process.h"

struct _XDisplay;
union _XEvent;

namespace chronoly::testing_support {

class XSession {
public:
    explicit XSession(bool withWindowManager);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty when the session is up; else why it is not.
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::string display_;
    std::string failure_;
};

// A top-level window of the test's own on its own connection, recording
// the keys it receives and whether it was asked to close.
class TestWindow {
public:
    TestWindow(const std::string& display, const std::string& title);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool connected() const { return display_ != nullptr; }
    unsigned long id() const { return window_; }
    void setTitle(const std::string& title);
    // Marks the window as one of process `pid` (_NET_WM_PID).
    void setProcess(long pid);
    // Maps the window and waits until the server (and the window manager,
    // when one runs) has shown it.
    void show();
    void takeFocus();
    // Handles the events that arrive within `time`.
    void pump(int milliseconds);
    // Handles events until `done` holds or `milliseconds` have passed;
    // gives whether it holds. Machines under load are slow to show things.
    bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000);

    // Typed characters ("\r" for Return) and, for keys pressed with Alt,
    // "<Alt+x>".
    std::string typed;
    bool closeRequested = false;

private:
    friend class XSession;
    void handle(_XEvent& event);
    bool listedByWindowManager() const;

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long deleteWindow_ = 0;
    bool mapped_ = false;
};

}  // namespace chronoly::testing_support
