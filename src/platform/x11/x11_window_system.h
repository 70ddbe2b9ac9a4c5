#pragma once
// The desktop's windows through Xlib and the window manager's conventions
// (EWMH): the stacking list when a window manager keeps one, else the
// root's children; activation and closing through the window manager when
// it offers them, else directly.

#include <string>

#include "platform/window_system.h"
#include "platform/x11/x11_display.h"

namespace chronoly {

class X11WindowSystem final : public WindowSystem {
public:
    // The windows of process `ownProcess` on this machine (0: none) are
    // left out of every list: a program's own windows must never stand in
    // the way of the scripts it plays against others.
    explicit X11WindowSystem(const std::string& displayName = {}, long ownProcess = 0);

    bool connected() const { return display_.open(); }
    std::vector<DesktopWindow> titledWindows() override;
    void activate(WindowHandle window) override;
    void requestClose(WindowHandle window) override;

    // The window's title: _NET_WM_NAME, else WM_NAME; empty when it has none.
    std::string titleOf(WindowHandle window) const;

private:
    bool windowManagerSupports(const char* hint) const;
    bool isOwn(WindowHandle window) const;
    void sendToRoot(WindowHandle window, const char* message, long first, long second = 0);

    X11Display display_;
    long ownProcess_ = 0;
    std::string hostName_;
};

}  // namespace chronoly
