#pragma once
// Whether the desktop program has a screen to open its windows on, decided
// before Qt is asked: Qt without a display ends the process with an abort,
// which tells a user nothing. Without one the program says so in one line,
// with the way to run it headless.

#include <functional>
#include <optional>
#include <string>

namespace chronoly {

struct DisplayEnvironment {
    // The -platform option, else QT_QPA_PLATFORM; empty: Qt's default.
    // May list alternatives ("wayland;xcb") and carry options ("xcb:...").
    std::string platform;
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    // Whether the X server DISPLAY names answers.
    std::function<bool()> xServerReachable;
};

// The line to print when no platform can come up; nullopt when one can.
std::optional<std::string> missingDisplayText(const DisplayEnvironment& environment);

}  // namespace chronoly
