#pragma once
// Where every window reopens: its position, size and maximised state, kept
// in the INI file under a section named after the window.

#include <string>
#include <string_view>

namespace chronoly {

// A window as far as its placement goes.
class PlacedWindow {
public:
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    virtual ~PlacedWindow() = default;
    virtual bool isMaximised() const = 0;
    virtual void setMaximised(bool maximised) = 0;
    virtual bool isMinimised() const = 0;
    virtual bool isResizable() const = 0;
    // The position and size the window has (or returns to) when neither
    // maximised nor minimised.
    virtual Rect normalGeometry() const = 0;
    virtual void setNormalGeometry(const Rect& rect) = 0;
};

// Right after a window opens. Without an "XPosit" (or with 0) the window
// keeps its designed placement and "Maximize" is not read either.
void restoreWindowPlacement(PlacedWindow& window, const std::string& iniFile,
                            std::string_view section);

// When a window closes. A minimised window writes nothing, so it keeps the
// placement saved before.
void saveWindowPlacement(PlacedWindow& window, const std::string& iniFile,
                         std::string_view section);

}  // namespace chronoly
