#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "script/key_names.h"

namespace chronoly {

inline constexpr std::uint8_t kShiftVirtualKey = 16;
inline constexpr std::uint8_t kCtrlVirtualKey = 17;
inline constexpr std::uint8_t kAltVirtualKey = 18;
inline constexpr std::uint8_t kCapsLockVirtualKey = 0x14;

struct KeyEvent {
    // System-key events are what a window sees while Alt is held without
    // Ctrl; menus react to them rather than to plain key events.
    enum class Kind { KeyDown, KeyUp, SystemKeyDown, SystemKeyUp };
    Kind kind = Kind::KeyDown;
    std::uint8_t virtualKey = 0;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct KeyPlayerError {
    std::string message;
    friend bool operator==(const KeyPlayerError&, const KeyPlayerError&) = default;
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
// until the player calls remove().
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

// Feeds key codes into the input stream in order, pressing and releasing
// Shift, Ctrl and Alt around them as each code needs, and leaving the
// modifiers as the user physically holds them after every press or string.
class KeyPlayer final : public KeyEventSource {
public:
    static constexpr std::size_t kInitialCapacity = 16;
    static constexpr std::size_t kMaximumCapacity = 1024;

    KeyPlayer(KeyInjector& injector, const KeyboardLayout& layout);
    KeyPlayer(const KeyPlayer&) = delete;
    KeyPlayer& operator=(const KeyPlayer&) = delete;
    ~KeyPlayer();

    std::optional<KeyPlayerError> press(KeyCode code);
    std::optional<KeyPlayerError> type(std::string_view text);

    bool playing() const { return installed_; }
    std::size_t pendingCount() const { return buffer_.size(); }

    KeyEvent currentEvent() const override { return event_; }
    void skipToNextEvent() override { advance(); }

private:
    std::optional<KeyPlayerError> put(KeyCode code);
    std::optional<KeyPlayerError> putRestoreEntry();
    KeyCode take();
    std::optional<KeyPlayerError> startPlayback();
    void advance();
    void stopPlayback();
    KeyCode codeForCharacter(char character) const;

    KeyInjector& injector_;
    const KeyboardLayout& layout_;

    std::deque<KeyCode> buffer_;
    std::size_t capacity_ = 0;  // 0 while no buffer is held
    bool capsLockParity_ = false;

    bool installed_ = false;
    KeyCode modifiers_ = 0;
    KeyCode code_ = 0;
    bool keyDownPlayed_ = false;
    bool systemKey_ = false;
    KeyEvent event_;
};

}  // namespace chronoly
