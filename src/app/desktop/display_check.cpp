/*
 * Decides from the platform setting and the display variables whether Qt can come up. It tries the
 * named platforms in order and builds the one-line message when none can.
 */
#include "app/desktop/display_check.h"

#include <string_view>
#include <vector>

namespace chronoly {

namespace {

constexpr std::string_view kHeadless = "; to run without a display: chronoly -platform offscreen";

// The platform names the option lists, without their options.
std::vector<std::string> platformNames(std::string_view platform) {
    // "wayland;xcb:opt" gives wayland and xcb; empty entries, as from ";;", are dropped.
    std::vector<std::string> names;
    while (!platform.empty()) {
        const std::size_t semicolon = platform.find(';');
        std::string_view one = platform.substr(0, semicolon);
        one = one.substr(0, one.find(':'));
        if (!one.empty()) names.emplace_back(one);
        if (semicolon == std::string_view::npos) break;
        platform.remove_prefix(semicolon + 1);
    }
    return names;
}

}  // namespace

std::optional<std::string> missingDisplayText(const DisplayEnvironment& environment) {
    std::vector<std::string> names = platformNames(environment.platform);
    if (names.empty()) names = {"xcb", "wayland"};  // what Qt tries by default
    bool wantsX = false;
    // The first platform that can come up ends the search. xcb needs a DISPLAY and an answering
    // server, and a wayland name needs WAYLAND_DISPLAY.
    for (const std::string& name : names) {
        if (name == "xcb") {
            wantsX = true;
            if (!environment.display.empty() && environment.xServerReachable &&
                environment.xServerReachable()) {
                return std::nullopt;
            }
        } else if (name.starts_with("wayland")) {
            if (!environment.waylandDisplay.empty()) return std::nullopt;
        } else {
            // offscreen, minimal, vnc, eglfs, ...: nothing to look for here.
            return std::nullopt;
        }
    }
    // The message names DISPLAY when xcb was tried with it set; every other failure gets the
    // no-display line.
    if (wantsX && !environment.display.empty()) {
        return "chronoly: cannot open display " + environment.display + std::string(kHeadless);
    }
    return "chronoly: no display found (DISPLAY is not set)" + std::string(kHeadless);
}

}  // namespace chronoly
