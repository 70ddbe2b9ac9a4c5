/*
 * Tests KeyPlayer and sendKeystrokes by the exact key events a RecordingKeyInjector records once
 * its play runs the buffered playback. Expected events are built from taps, Shift-wrapped taps and
 * restore entries, which played before the end of the buffer show as a tap of virtual key 0. The
 * cases cover upper and lower case under Caps Lock, Alt combinations sent as system keys,
 * modifiers held on the keyboard, the 1,024-entry limit, and an injector marked unavailable.
 */
#include "script/key_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/keystroke_interpreter.h"
#include "script/recording_key_injector.h"

namespace chronoly {
namespace {

using testing::FakeKeyboardLayout;
using testing::RecordingKeyInjector;
using Events = std::vector<KeyEvent>;
using Kind = KeyEvent::Kind;

constexpr std::uint8_t kShift = kShiftVirtualKey;
constexpr std::uint8_t kCtrl = kCtrlVirtualKey;
constexpr std::uint8_t kAlt = kAltVirtualKey;
constexpr std::uint8_t kCaps = kCapsLockVirtualKey;

KeyEvent down(std::uint8_t vk) { return {Kind::KeyDown, vk}; }
KeyEvent up(std::uint8_t vk) { return {Kind::KeyUp, vk}; }
KeyEvent sysDown(std::uint8_t vk) { return {Kind::SystemKeyDown, vk}; }
KeyEvent sysUp(std::uint8_t vk) { return {Kind::SystemKeyUp, vk}; }

// Takes its left side by value and returns it with the right side appended, so expected sequences
// read as sums.
Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Events tap(std::uint8_t vk) { return {down(vk), up(vk)}; }
Events shifted(std::uint8_t vk) { return {down(kShift), down(vk), up(vk), up(kShift)}; }
// A restore entry that is not the last one in the buffer is played as a
// key with virtual key 0.
Events restore() { return tap(0); }

// Builds the failure message; kinds is indexed by the Kind's integer value, so its names must stay
// in the order of KeyEvent::Kind.
std::string describe(const Events& events) {
    std::string text;
    for (const KeyEvent& e : events) {
        static const char* const kinds[] = {"down", "up", "sysdown", "sysup"};
        text += std::string(kinds[static_cast<int>(e.kind)]) + "(" + std::to_string(e.virtualKey) +
                ") ";
    }
    return text;
}

struct Fixture {
    RecordingKeyInjector injector;
    FakeKeyboardLayout layout;
    // The player is declared after the injector and layout it is built from, so both exist when it
    // is constructed.
    KeyPlayer player{injector, layout};
};

struct SendCase {
    const char* label;
    std::string text;
    KeyCode physical;
    bool capsLock;
    Events events;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.label; }

class SendKeystrokes : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendKeystrokes, PlaysExactEvents) {
    const SendCase& c = GetParam();
    Fixture f;
    // physical gives the modifier bits held on the real keyboard, capsLock whether Caps Lock
    // starts on.
    f.injector.physical = c.physical;
    f.injector.capsLock = c.capsLock;
    EXPECT_EQ(sendKeystrokes(c.text, f.player), std::nullopt);
    f.injector.play();
    EXPECT_EQ(f.injector.events, c.events)
        << "got " << describe(f.injector.events) << "\nwant " << describe(c.events);
    EXPECT_FALSE(f.player.playing());
    EXPECT_EQ(f.player.pendingCount(), 0u);
    // After playback nothing is pending and every install was matched by a removal.
    EXPECT_EQ(f.injector.installs, f.injector.removals);
}

// With no key held, upper-case letters get Shift and lower-case ones do not, Caps Lock swaps that,
// and a restore follows each action but the last. Alt without Ctrl plays as system keys, Shift
// going down first as a normal key; Ctrl is released after Shift. An unknown or blank-led name
// sends nothing; a held Shift is let up around a plain key and pressed again, while a held Ctrl is
// kept for a Ctrl combination.
INSTANTIATE_TEST_SUITE_P(
    All, SendKeystrokes,
    ::testing::Values(
        SendCase{"Nothing", "   ", 0, false, {}},
        SendCase{"HelloThenEnter", "Hello[EnterKey]", 0, false,
                 shifted('H') + restore() + tap('E') + restore() + tap('L') + restore() + tap('L') +
                     restore() + tap('O') + restore() + tap(0x0D)},
        SendCase{"HelloThenEnterWithCapsLockOn", "Hello[EnterKey]", 0, true,
                 tap('H') + restore() + shifted('E') + restore() + shifted('L') + restore() +
                     shifted('L') + restore() + shifted('O') + restore() + tap(0x0D)},
        SendCase{"AltBLowerCase",
                 "[altb]",
                 0,
                 false,
                 {sysDown(kAlt), sysDown('B'), sysUp('B'), sysUp(kAlt)}},
        SendCase{"AltBMixedCase",
                 "[AltB]",
                 0,
                 false,
                 {sysDown(kAlt), sysDown('B'), sysUp('B'), sysUp(kAlt)}},
        SendCase{"CtrlShiftF10",
                 "[CtrlShiftF10]",
                 0,
                 false,
                 {down(kShift), down(kCtrl), down(0x79), up(0x79), up(kShift), up(kCtrl)}},
        SendCase{"CtrlAltIsNoSystemKey",
                 "[CTRLALTDELETE]",
                 0,
                 false,
                 {down(kCtrl), down(kAlt), down(0x2E), up(0x2E), up(kCtrl), up(kAlt)}},
        SendCase{
            "AltShiftKeepsSystemKeyToTheEnd",
            "[AltShiftA]",
            0,
            false,
            {down(kShift), sysDown(kAlt), sysDown('A'), sysUp('A'), sysUp(kShift), sysUp(kAlt)}},
        SendCase{"CapsLockKey", "[CAPSLOCKKEY]", 0, false, tap(kCaps)},
        SendCase{"UnknownNameSendsNothing", "[NoSuchKey]abc", 0, false,
                 tap('A') + restore() + tap('B') + restore() + tap('C')},
        SendCase{"LostBracket", "a[b", 0, false, tap('A') + restore() + tap('B')},
        SendCase{"StrayClosingBracketTyped", "x]y", 0, false,
                 tap('X') + restore() + tap(0xDD) + restore() + tap('Y')},
        SendCase{"LeadingBlanksTyped", "  a", 0, false,
                 tap(0x20) + restore() + tap(0x20) + restore() + tap('A')},
        SendCase{"NameWithLeadingBlankSendsNothing", "[ EnterKey]", 0, false, {}},
        SendCase{"NameWithTrailingBlankFound", "[EnterKey  ]", 0, false, tap(0x0D)},
        SendCase{"HeldShiftReleasedAndRestored",
                 "a",
                 kShiftBit,
                 false,
                 {up(kShift), down('A'), up('A'), down(kShift)}},
        SendCase{"HeldCtrlKeptForCtrlKey", "[CtrlC]", kCtrlBit, false, tap('C')},
        SendCase{"ShiftedSymbol", "!", 0, false, shifted('1')}),
    [](const ::testing::TestParamInfo<SendCase>& param) { return std::string(param.param.label); });

TEST(KeyPlayer, PendingCapsLockDecidesTheCaseOfLettersTypedAfterIt) {
    Fixture f;
    // The x starts playback, so the Caps Lock is still waiting in the buffer
    // when the a is typed.
    EXPECT_EQ(sendKeystrokes("x[CAPSLOCKKEY]a", f.player), std::nullopt);
    // The queued Caps Lock counts toward the case of a, so a is sent with Shift.
    f.injector.play();
    EXPECT_EQ(f.injector.events, tap('X') + restore() + tap(kCaps) + restore() + shifted('A'))
        << describe(f.injector.events);
    // The played Caps Lock left the injector's Caps Lock on.
    ASSERT_TRUE(f.injector.capsLock);

    // Played out of the buffer, the Caps Lock no longer counts twice.
    f.injector.events.clear();
    EXPECT_EQ(f.player.type("b"), std::nullopt);
    f.injector.play();
    // With Caps Lock on and nothing queued, b is shifted once, not flipped back.
    EXPECT_EQ(f.injector.events, shifted('B')) << describe(f.injector.events);
}

TEST(KeyPlayer, ACapsLockThatStartsPlaybackIsPendingUntilItsKeyGoesDown) {
    Fixture f;
    // Playback starts with the Caps Lock as its current code; the platform
    // has not taken it yet when the a is typed.
    EXPECT_EQ(sendKeystrokes("[CAPSLOCKKEY]a", f.player), std::nullopt);
    f.injector.play();
    EXPECT_EQ(f.injector.events, tap(kCaps) + restore() + shifted('A'))
        << describe(f.injector.events);
}

TEST(KeyPlayer, KeysPressedDuringPlaybackJoinTheSameBuffer) {
    Fixture f;
    EXPECT_EQ(f.player.press(0x442), std::nullopt);
    f.injector.play(2);
    EXPECT_EQ(f.player.press(0x0D), std::nullopt);
    f.injector.play();
    // The Enter pressed mid-playback plays after Alt+B, with a restore between them.
    EXPECT_EQ(f.injector.events, Events({sysDown(kAlt), sysDown('B'), sysUp('B'), sysUp(kAlt)}) +
                                     restore() + tap(0x0D))
        << describe(f.injector.events);
    // One install and one removal: the second press joined the running playback instead of
    // starting another.
    EXPECT_EQ(f.injector.installs, 1);
    EXPECT_EQ(f.injector.removals, 1);
}

TEST(KeyPlayer, BufferHoldsAtMostOneThousandTwentyFourEntries) {
    Fixture f;
    // 1,023 characters and the restore entry fill the buffer exactly; the
    // first code leaves it when playback starts.
    EXPECT_EQ(f.player.type(std::string(1023, 'a')), std::nullopt);
    // 1,024 entries, less the first code playback took, leave 1,023 waiting.
    EXPECT_EQ(f.player.pendingCount(), 1023u);
    // The code fits, its restore entry does not.
    EXPECT_EQ(f.player.press(0x0D), KeyPlayerError{"Too many keystrokes PRESSed"});
    // The refused press still leaves its Enter code queued, so the count reaches 1,024.
    EXPECT_EQ(f.player.pendingCount(), 1024u);
    // A press on a full buffer adds nothing and reports the same error.
    EXPECT_EQ(f.player.press(0x0D), KeyPlayerError{"Too many keystrokes PRESSed"});
    EXPECT_EQ(f.player.pendingCount(), 1024u);

    f.injector.play();
    Events expected;
    // One type call queues its 1,023 characters with no restore between them, so the a's play back
    // to back before the single restore.
    for (int i = 0; i < 1023; ++i) expected = expected + tap('A');
    expected = expected + restore();
    // The Enter that came last stands where a restore entry would be, so
    // only its modifiers are played.
    EXPECT_EQ(f.injector.events, expected);
    EXPECT_FALSE(f.player.playing());

    // Once empty, the buffer takes 1,024 entries again.
    f.injector.events.clear();
    EXPECT_EQ(f.player.type(std::string(1023, 'b')), std::nullopt);
}

TEST(KeyPlayer, UnavailableInjectionReportsAndPlaysNothing) {
    Fixture f;
    f.injector.available = false;
    // With injection unavailable the whole call fails with Internal error 01 and nothing is left
    // queued or playing.
    EXPECT_EQ(sendKeystrokes("ab[EnterKey]", f.player), KeyPlayerError{"Internal error 01"});
    EXPECT_FALSE(f.player.playing());
    EXPECT_EQ(f.player.pendingCount(), 0u);

    f.injector.available = true;
    EXPECT_EQ(f.player.press(0x0D), std::nullopt);
    f.injector.play();
    // Once available again, playback starts fresh with only the new Enter.
    EXPECT_EQ(f.injector.events, tap(0x0D));
}

TEST(KeyPlayer, DiscardedCapsLockNoLongerCounts) {
    Fixture f;
    f.injector.available = false;
    EXPECT_EQ(f.player.press(0x14), KeyPlayerError{"Internal error 01"});
    f.injector.available = true;
    // The refused Caps Lock was never queued, so it does not turn the a into a shifted A.
    EXPECT_EQ(f.player.type("a"), std::nullopt);
    f.injector.play();
    EXPECT_EQ(f.injector.events, tap('A'));
}

TEST(KeyPlayer, EmptyStringPlaysOnlyTheRestore) {
    Fixture f;
    f.injector.physical = kAltBit;
    // Only a restore entry is queued, and as the last entry it plays no events, even with Alt
    // held, and playback ends at once.
    EXPECT_EQ(f.player.type(""), std::nullopt);
    EXPECT_FALSE(f.player.playing());
    EXPECT_TRUE(f.injector.events.empty());
}

}  // namespace
}  // namespace chronoly
