#pragma once
// The desktop's top-level windows, as scripts find, activate and close them.

#include <cstdint>
#include <string>
#include <vector>

namespace chronoly {

using WindowHandle = std::uint32_t;

struct DesktopWindow {
    WindowHandle handle = 0;
    std::string title;  // at most kMaximumTitleLength bytes
    friend bool operator==(const DesktopWindow&, const DesktopWindow&) = default;
};

class WindowSystem {
public:
    static constexpr std::size_t kMaximumTitleLength = 123;

    virtual ~WindowSystem() = default;
    // Every top-level window with a title, hidden ones too, the top of the
    // stacking order first.
    virtual std::vector<DesktopWindow> titledWindows() = 0;
    // Brings the window to the front with the input focus, restoring it
    // when minimised. A window that no longer exists is ignored.
    virtual void activate(WindowHandle window) = 0;
    // Restores the window and asks it to close, without waiting.
    virtual void requestClose(WindowHandle window) = 0;
};

}  // namespace chronoly
