/*
 * Tests the two start-up helpers. missingDisplayText takes the requested platform, DISPLAY,
 * WAYLAND_DISPLAY and a callback telling whether the X display answers, and gives nullopt when a
 * platform can come up or else the one line to print. scanEarlyArguments picks help, version and
 * the platform out of the arguments before Qt sees them. Each test runs a table of cases in a
 * loop.
 */
#include "app/desktop/display_check.h"

#include <gtest/gtest.h>

#include "app/desktop/desktop_program.h"

namespace chronoly {
namespace {

TEST(DisplayCheck, APlatformThatCanComeUpOrTheLineThatSaysWhy) {
    // Every failure line ends with this hint, so each expected text is built as its reason
    // followed by it.
    const std::string headless = "; to run without a display: chronoly -platform offscreen";
    const std::string noDisplay = "chronoly: no display found (DISPLAY is not set)" + headless;
    struct Case {
        std::string platform, display, wayland;
        bool xAnswers;
        std::optional<std::string> text;
    };
    // With no platform named, an answering X display or any WAYLAND_DISPLAY is enough. xcb needs X
    // and wayland pays no heed to DISPLAY. In a list such as "wayland;xcb", one usable entry
    // suffices. offscreen and minimal need no display, and an option after a colon, as in
    // "xcb:nograb", still means xcb.
    const Case cases[] = {
        {"", "", "", false, noDisplay},
        {"", ":0", "", true, std::nullopt},
        {"", ":7", "", false, "chronoly: cannot open display :7" + headless},
        {"", "", "wayland-0", false, std::nullopt},
        {"xcb", "", "wayland-0", false, noDisplay},
        {"xcb", ":0", "", true, std::nullopt},
        {"wayland", ":0", "", true, noDisplay},
        {"wayland;xcb", ":0", "", true, std::nullopt},
        {"offscreen", "", "", false, std::nullopt},
        {"minimal", "", "", false, std::nullopt},
        {"xcb:nograb", "", "", false, noDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform + " DISPLAY=" + c.display + " WAYLAND_DISPLAY=" + c.wayland);
        // A named local lets the lambda capture the answer by value.
        const bool xAnswers = c.xAnswers;
        EXPECT_EQ(
            missingDisplayText({c.platform, c.display, c.wayland, [xAnswers] { return xAnswers; }}),
            c.text);
    }
}

TEST(DisplayCheck, HelpVersionAndThePlatformAreFoundAmongQtsOptions) {
    struct Case {
        std::vector<std::string> args;
        bool help, version;
        std::string platform;
    };
    // "-h" also means help, and "--platform" works like "-platform". A word that follows -C or
    // --screenshot is that option's value, so there "--help" and "--version" do not count.
    const Case cases[] = {
        {{}, false, false, ""},
        {{"--help"}, true, false, ""},
        {{"-h", "-platform", "offscreen"}, true, false, "offscreen"},
        {{"--version"}, false, true, ""},
        {{"-C", "--help", "--platform", "minimal"}, false, false, "minimal"},
        {{"--screenshot", "--version"}, false, false, ""},
    };
    for (const Case& c : cases) {
        const EarlyArguments early = scanEarlyArguments(c.args);
        EXPECT_EQ(early.help, c.help);
        EXPECT_EQ(early.version, c.version);
        EXPECT_EQ(early.platform, c.platform);
    }
}

}  // namespace
}  // namespace chronoly
