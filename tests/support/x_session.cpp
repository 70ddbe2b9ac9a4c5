/*
 * Starts an Xvfb server as a child process, learns its display number from the line the server
 * writes on its standard output, and exports it as DISPLAY. When asked, it also starts openbox and
 * waits until openbox announces itself on the root window and maps a probe window. TestWindow
 * opens its own connection and creates a window that asks for WM_DELETE_WINDOW; pump feeds queued
 * events to handle, which sets mapped_, closeRequested and typed. show relies on pump through
 * pumpUntil. The session's destructor stops openbox and then the server.
 */
#include "support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

namespace chronoly::testing_support {
namespace {

// True only when the root window's _NET_SUPPORTING_WM_CHECK property can be read, has type WINDOW
// and holds exactly one item; the returned buffer is freed whether or not the check passes.
bool windowManagerRunning(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

XSession::XSession(bool withWindowManager) {
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
        // Without it the server resets whenever its last client leaves, and a
        // client connecting meanwhile is refused.
        "-noreset"});
    // With -displayfd 1 the server writes its display number on this pipe, so a line here means it
    // has started; an empty or missing line within 20 seconds is taken as failure.
    const std::optional<std::string> number = server_->readLine(std::chrono::seconds(20));
    if (!number || number->empty()) {
        failure_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    // A number such as "1" becomes ":1", the form XOpenDisplay expects.
    display_ = ":" + *number;
    // Overwrites any inherited DISPLAY, so programs the test starts reach this server.
    setenv("DISPLAY", display_.c_str(), 1);
    if (!withWindowManager) return;
    // The shell execs openbox, so the process being tracked is openbox itself and the SIGTERM sent
    // by the destructor reaches it; its error output is discarded.
    windowManager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec openbox --sm-disable 2>/dev/null"});
    Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) {
        failure_ = "cannot connect to " + display_;
        return;
    }
    // Polls every 20 ms for up to 20 seconds; the check after the loop decides failure, so a
    // window manager that appears right at the deadline still counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!windowManagerRunning(d) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!windowManagerRunning(d)) failure_ = "openbox did not start (is it installed?)";
    XCloseDisplay(d);
    if (!failure_.empty()) return;
    // Managing a first window shows that it has finished starting.
    TestWindow probe(display_, "probe");
    probe.show();
    // show gives up silently after its attempts, so mapped_ (reachable as a friend) tells whether
    // openbox mapped the probe; the probe is destroyed when the constructor returns.
    if (!probe.mapped_) failure_ = "openbox does not manage windows";
}

XSession::~XSession() {
    // Ended politely, so that the server removes its lock and socket.
    for (auto* process : {windowManager_.get(), server_.get()}) {
        // windowManager_ stays null when no window manager was asked for or the constructor
        // returned before starting it.
        if (process == nullptr) continue;
        process->signal(SIGTERM);
        process->wait();
    }
}

TestWindow::TestWindow(const std::string& display, const std::string& title) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) return;
    window_ =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
    // StructureNotifyMask brings the MapNotify events that handle turns into mapped_; the key
    // masks bring what it records in typed.
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    // Registering WM_DELETE_WINDOW makes a window manager send a ClientMessage on close, which
    // handle turns into closeRequested.
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {deleteWindow_};
    XSetWMProtocols(display_, window_, protocols, 1);
    setTitle(title);
}

TestWindow::~TestWindow() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void TestWindow::setTitle(const std::string& title) {
    if (display_ == nullptr) return;
    // Sets both the classic WM_NAME and the UTF-8 _NET_WM_NAME; XSync makes the title visible to
    // other clients before returning.
    XStoreName(display_, window_, title.c_str());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSync(display_, False);
}

void TestWindow::setProcess(long pid) {
    if (display_ == nullptr) return;
    // Xlib takes 32-bit property data as an array of long-sized values, so the pid is passed as
    // one unsigned long.
    const unsigned long value = static_cast<unsigned long>(pid);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display_, False);
}

bool TestWindow::listedByWindowManager() const {
    const Atom stacking = XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    // Asks for up to 1 << 16 window ids from the root's stacking list, which the window manager
    // keeps.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), stacking, 0, 1 << 16, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        // Once a match is found, listed stays true for the rest of the scan.
        for (unsigned long i = 0; i < count; ++i) listed = listed || windows[i] == window_;
    }
    if (data) XFree(data);
    return listed;
}

void TestWindow::show() {
    if (display_ == nullptr) return;  // the test's own checks say why
    // Checked once: without a window manager, MapNotify alone is enough to return.
    const bool managed = windowManagerRunning(display_);
    // A window manager that is still starting may miss the request to map
    // the window; asking again is harmless.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Up to 20 attempts of one second each; if the window is never shown, show returns without
        // saying so and callers check for themselves.
        XMapRaised(display_, window_);
        XSync(display_, False);
        if (pumpUntil([&] { return mapped_ && (!managed || listedByWindowManager()); }, 1000)) {
            return;
        }
    }
}

bool TestWindow::pumpUntil(const std::function<bool()>& done, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // done is checked before the deadline, so a condition that already holds returns true without
    // pumping; otherwise events are handled in 20 ms slices.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(20);
    }
    return true;
}

void TestWindow::takeFocus() {
    if (display_ == nullptr) return;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

void TestWindow::pump(int milliseconds) {
    if (display_ == nullptr) return;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The loop runs at least once, so pump(0) still handles whatever is queued; XSync first lets
    // the server deliver events caused by earlier requests.
    do {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
}

void TestWindow::handle(XEvent& event) {
    // ClientMessage events are matched by their first long against the registered WM_DELETE_WINDOW
    // atom.
    if (event.type == MapNotify) mapped_ = true;
    if (event.type == ClientMessage &&
        static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
        closeRequested = true;
    }
    if (event.type != KeyPress) return;
    char text[8] = {};
    KeySym keysym = NoSymbol;
    // n is 0 for keys without text, such as Shift, so they add nothing; Return gives "\r".
    const int n = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
    // With Alt held the text is wrapped, so Alt+x is recorded as "<Alt+x>" rather than "x".
    if ((event.xkey.state & Mod1Mask) != 0) {
        if (n > 0) typed += "<Alt+" + std::string(text, static_cast<std::size_t>(n)) + ">";
        return;
    }
    typed.append(text, static_cast<std::size_t>(n));
}

}  // namespace chronoly::testing_support
