#pragma once
// Keys typed on a test's own X connection, as if on the keyboard, and
// waiting for what a program on that display does in its own time.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

// Last: Xlib's macros (None, Status) would clash with what comes before.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace chronoly::testing_support {

class Keyboard {
public:
    explicit Keyboard(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Keyboard() {
        if (display_) XCloseDisplay(display_);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool connected() const { return display_ != nullptr; }

    void press(KeySym key, KeySym modifier = NoSymbol) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        const KeyCode held = modifier == NoSymbol ? 0 : XKeysymToKeycode(display_, modifier);
        if (held) XTestFakeKeyEvent(display_, held, True, 0);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        if (held) XTestFakeKeyEvent(display_, held, False, 0);
        XFlush(display_);
        // The program takes each key in its own time.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // Lower-case letters, digits and blanks.
    void type(const std::string& text) {
        for (const char c : text) press(c == ' ' ? XK_space : static_cast<KeySym>(c));
    }

private:
    Display* display_;
};

inline bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return done();
}

}  // namespace chronoly::testing_support
