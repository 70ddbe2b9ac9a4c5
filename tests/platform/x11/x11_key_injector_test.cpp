/*
 * Tests typing through X11KeyInjector and X11KeyboardLayout on a test X session shared by the
 * suite. typeInto opens a focused window, turns a keystroke string into key events with
 * sendKeystrokes and KeyPlayer, and then calls injector.deliver until the injector stops playing.
 * It returns what the window received. The layout test checks which key and shift state each
 * character maps to, and the last test shows an injector on an unreachable display refusing to
 * install.
 */
#include "platform/x11/x11_key_injector.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "script/key_player.h"
#include "script/keystroke_interpreter.h"
#include "support/x_session.h"

namespace chronoly {
namespace {

using testing_support::TestWindow;
using testing_support::XSession;

class XTestTyping : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new XSession(false); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(session_->failure(), ""); }

    // Types `keys` into a fresh focused window and gives what it received
    // by the time `expected` arrived, or a while after.
    std::string typeInto(const std::string& keys, const std::string& expected) {
        TestWindow window(session_->display(), "Typing pad");
        EXPECT_TRUE(window.connected());
        window.show();
        window.takeFocus();
        X11KeyInjector injector(session_->display());
        X11KeyboardLayout layout(session_->display());
        EXPECT_TRUE(injector.available());
        KeyPlayer player(injector, layout);
        // nullopt means the keystroke string was accepted.
        EXPECT_EQ(sendKeystrokes(keys, player), std::nullopt);
        // Caps the loop at 1000 deliveries of 16 each, so a player that never finishes cannot hang
        // the test.
        for (int i = 0; i < 1000 && injector.playing(); ++i) injector.deliver(16);
        window.pumpUntil([&] { return window.typed.size() >= expected.size(); });
        window.pump(100);  // anything more that was on its way
        return window.typed;
    }

    static XSession* session_;
};

XSession* XTestTyping::session_ = nullptr;

TEST_F(XTestTyping, TextAndNamedKeysArriveInTheFocusedWindow) {
    struct Case {
        const char* keys;
        const char* arrives;
    };
    // Key names in brackets match in any case, and [EnterKey] arrives as a carriage return. An
    // unknown name such as [b] is dropped, and a lone ] is typed literally. With caps lock toggled
    // on and off around it, the text still arrives as written.
    const Case cases[] = {
        {"Hello[EnterKey]", "Hello\r"},
        {"[AltB]", "<Alt+b>"},
        {"[altb]x", "<Alt+b>x"},
        {"a[b]c, d!", "ac, d!"},  // an unknown name sends nothing
        {"x]y", "x]y"},
        {"[CAPSLOCKKEY]Hello[CAPSLOCKKEY]Hello", "HelloHello"},
    };
    for (const Case& c : cases) EXPECT_EQ(typeInto(c.keys, c.arrives), c.arrives) << c.keys;
}

TEST_F(XTestTyping, TheLayoutGivesTheKeyAndShiftOfACharacter) {
    X11KeyboardLayout layout(session_->display());
    struct Case {
        char character;
        std::uint8_t virtualKey;
        bool shift;
    };
    // Letters map to the uppercase code, with shift only for uppercase. Shifted symbols share the
    // key of their unshifted partner, e.g. '!' on '1', and '}' on the same 0xDD as ']'.
    const Case cases[] = {
        {'a', 'A', false}, {'Q', 'Q', true},   {'7', '7', false},
        {'!', '1', true},  {' ', 0x20, false}, {']', 0xDD, false},
        {'}', 0xDD, true}, {'?', 0xBF, true},  {'\t', 0x09, false},
    };
    for (const Case& c : cases) {
        const LayoutKey key = layout.keyFor(c.character);
        EXPECT_EQ(key.virtualKey, c.virtualKey) << c.character;
        EXPECT_EQ(key.shift, c.shift) << c.character;
    }
}

TEST(XTestInjector, WithoutAnXServerNothingCanBeInstalled) {
    // ":9999" names a display expected to have no server, so the injector cannot connect.
    X11KeyInjector injector(":9999");
    EXPECT_FALSE(injector.available());
    // A minimal event source with no events; install must fail before using it.
    struct NoEvents final : KeyEventSource {
        KeyEvent currentEvent() const override { return {}; }
        void skipToNextEvent() override {}
    } source;
    EXPECT_FALSE(injector.install(source));
}

}  // namespace
}  // namespace chronoly
