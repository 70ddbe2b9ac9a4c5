#pragma once
// Played keys into the X server through the XTEST extension, on a
// connection of its own. The program's virtual keys map to X keysyms and
// from there to the server's keycodes; characters map to a key (and Shift)
// through the server's keyboard layout.
//
// Events are delivered when deliver() is called, so that the caller's event
// loop sets the pace; setWakeUp() tells it when playing begins.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/key_injection.h"
#include "platform/x11/x11_display.h"

namespace chronoly {

// The keysym a virtual key stands for; NoSymbol when it has none.
unsigned long keysymOfVirtualKey(std::uint8_t virtualKey);

class X11KeyInjector final : public KeyInjector {
public:
    explicit X11KeyInjector(const std::string& displayName = {});

    // False when there is no X server or it lacks XTEST.
    bool available() const { return available_; }
    void setWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

    bool install(KeyEventSource& source) override;
    void remove() override { source_ = nullptr; }
    KeyCode physicalModifiers() const override;
    bool capsLockToggledOn() const override;

    bool playing() const { return source_ != nullptr; }
    // Sends up to `limit` events to the server.
    void deliver(std::size_t limit);

private:
    void send(const KeyEvent& event);

    X11Display display_;
    bool available_ = false;
    KeyEventSource* source_ = nullptr;
    std::function<void()> wakeUp_;
};

class X11KeyboardLayout final : public KeyboardLayout {
public:
    explicit X11KeyboardLayout(const std::string& displayName = {});
    LayoutKey keyFor(char character) const override;

private:
    X11Display display_;
    // The virtual key of each keycode that some virtual key reaches.
    std::map<unsigned int, std::uint8_t> virtualKeyOfKeycode_;
};

}  // namespace chronoly
