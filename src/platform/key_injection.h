#pragma once
// Key codes and the input stream that played keys go into. A key code is a
// virtual key (the program's own numbering of keys) in the low byte, with
// the Shift, Ctrl and Alt bits above it.

#include <cstdint>

namespace chronoly {

using KeyCode = std::uint16_t;

inline constexpr KeyCode kShiftBit = 0x100;
inline constexpr KeyCode kCtrlBit = 0x200;
inline constexpr KeyCode kAltBit = 0x400;
inline constexpr KeyCode kModifierBits = kShiftBit | kCtrlBit | kAltBit;

constexpr std::uint8_t virtualKeyOf(KeyCode code) { return static_cast<std::uint8_t>(code & 0xFF); }
constexpr KeyCode modifiersOf(KeyCode code) { return static_cast<KeyCode>(code & kModifierBits); }

inline constexpr std::uint8_t kShiftVirtualKey = 16;
inline constexpr std::uint8_t kCtrlVirtualKey = 17;
inline constexpr std::uint8_t kAltVirtualKey = 18;
inline constexpr std::uint8_t kCapsLockVirtualKey = 0x14;
// What a layout gives for a character no key produces.
inline constexpr std::uint8_t kNoVirtualKey = 0xFF;

struct KeyEvent {
    // System-key events are what a window sees while Alt is held without
    // Ctrl; menus react to them rather than to plain key events.
    enum class Kind { KeyDown, KeyUp, SystemKeyDown, SystemKeyUp };
    Kind kind = Kind::KeyDown;
    std::uint8_t virtualKey = 0;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// What the input system pulls events from while playback runs.
class KeyEventSource {
public:
    virtual KeyEvent currentEvent() const = 0;
    virtual void skipToNextEvent() = 0;

protected:
    ~KeyEventSource() = default;
};

// The platform's input stream. Once install() succeeds the platform pulls
// events from the source at its own pace (never from within install()),
// until the source calls remove().
class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    virtual bool install(KeyEventSource& source) = 0;
    virtual void remove() = 0;
    // Shift, Ctrl and Alt as the user physically holds them, as modifier bits.
    virtual KeyCode physicalModifiers() const = 0;
    virtual bool capsLockToggledOn() const = 0;
};

struct LayoutKey {
    std::uint8_t virtualKey = 0;
    bool shift = false;
};

// Which key (and whether Shift) produces a character on the user's layout.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    virtual LayoutKey keyFor(char character) const = 0;
};

}  // namespace chronoly
