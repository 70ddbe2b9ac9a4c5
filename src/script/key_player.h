#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_injection.h"
#include "script/key_names.h"

namespace chronoly {

struct KeyPlayerError {
    std::string message;
    friend bool operator==(const KeyPlayerError&, const KeyPlayerError&) = default;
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
    void skipToNextEvent() override;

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
