#include "script/key_player.h"

namespace chronoly {
namespace {

bool isLetter(std::uint8_t virtualKey) { return virtualKey >= 'A' && virtualKey <= 'Z'; }

std::uint8_t modifierVirtualKey(KeyCode bit) {
    if (bit == kShiftBit) return kShiftVirtualKey;
    if (bit == kCtrlBit) return kCtrlVirtualKey;
    return kAltVirtualKey;
}

}  // namespace

KeyPlayer::KeyPlayer(KeyInjector& injector, const KeyboardLayout& layout)
    : injector_(injector), layout_(layout) {}

KeyPlayer::~KeyPlayer() {
    // The platform must not pull from a destroyed source.
    if (installed_) injector_.remove();
}

std::optional<KeyPlayerError> KeyPlayer::press(KeyCode code) {
    std::optional<KeyPlayerError> error = put(code);
    if (std::optional<KeyPlayerError> restoreError = putRestoreEntry(); !error)
        error = restoreError;
    if (std::optional<KeyPlayerError> startError = startPlayback(); !error) error = startError;
    return error;
}

std::optional<KeyPlayerError> KeyPlayer::type(std::string_view text) {
    std::optional<KeyPlayerError> error;
    for (char character : text) {
        std::optional<KeyPlayerError> putError = put(codeForCharacter(character));
        if (!error) error = putError;
    }
    if (std::optional<KeyPlayerError> restoreError = putRestoreEntry(); !error)
        error = restoreError;
    if (std::optional<KeyPlayerError> startError = startPlayback(); !error) error = startError;
    return error;
}

KeyCode KeyPlayer::codeForCharacter(char character) const {
    const LayoutKey key = layout_.keyFor(character);
    bool shift = key.shift;
    if (isLetter(key.virtualKey)) {
        // A Caps Lock still waiting in the buffer will have flipped the
        // toggle by the time this letter plays.
        const bool capsLockOn = injector_.capsLockToggledOn() != capsLockParity_;
        if (capsLockOn) shift = !shift;
    }
    return static_cast<KeyCode>(key.virtualKey | (shift ? kShiftBit : 0));
}

std::optional<KeyPlayerError> KeyPlayer::putRestoreEntry() {
    return put(modifiersOf(injector_.physicalModifiers()));
}

std::optional<KeyPlayerError> KeyPlayer::put(KeyCode code) {
    if (capacity_ == 0) capacity_ = kInitialCapacity;
    if (buffer_.size() == capacity_) {
        if (capacity_ == kMaximumCapacity) return KeyPlayerError{"Too many keystrokes PRESSed"};
        capacity_ *= 2;
    }
    buffer_.push_back(code);
    if (virtualKeyOf(code) == kCapsLockVirtualKey) capsLockParity_ = !capsLockParity_;
    return std::nullopt;
}

KeyCode KeyPlayer::take() {
    const KeyCode code = buffer_.front();
    buffer_.pop_front();
    if (buffer_.empty()) {
        buffer_ = {};
        capacity_ = 0;
    }
    return code;
}

std::optional<KeyPlayerError> KeyPlayer::startPlayback() {
    if (installed_) return std::nullopt;  // the running playback reaches the new codes in turn
    if (!injector_.install(*this)) {
        // Nothing is played, so nothing may be left to play later either.
        while (!buffer_.empty()) take();
        capsLockParity_ = false;
        return KeyPlayerError{"Internal error 01"};
    }
    installed_ = true;
    keyDownPlayed_ = false;
    systemKey_ = false;
    modifiers_ = modifiersOf(injector_.physicalModifiers());
    code_ = take();
    advance();
    return std::nullopt;
}

void KeyPlayer::skipToNextEvent() {
    // A Caps Lock stays pending until the platform has taken its key-down:
    // only then has its toggle changed.
    const bool down =
        event_.kind == KeyEvent::Kind::KeyDown || event_.kind == KeyEvent::Kind::SystemKeyDown;
    if (installed_ && down && event_.virtualKey == kCapsLockVirtualKey) {
        capsLockParity_ = !capsLockParity_;
    }
    advance();
}

void KeyPlayer::advance() {
    if (!installed_) return;
    const KeyCode wanted = modifiersOf(code_);
    if (const KeyCode differing = static_cast<KeyCode>(wanted ^ modifiers_); differing != 0) {
        const KeyCode bit = static_cast<KeyCode>(differing & -differing);
        const bool down = (wanted & bit) != 0;
        if (down && bit == kAltBit && (modifiers_ & kCtrlBit) == 0) systemKey_ = true;
        if (down && bit == kCtrlBit) systemKey_ = false;
        modifiers_ ^= bit;
        event_ = {down ? (systemKey_ ? KeyEvent::Kind::SystemKeyDown : KeyEvent::Kind::KeyDown)
                       : (systemKey_ ? KeyEvent::Kind::SystemKeyUp : KeyEvent::Kind::KeyUp),
                  modifierVirtualKey(bit)};
        return;
    }
    if (buffer_.empty()) {
        // The last entry is always a restore entry: only its modifiers count.
        stopPlayback();
        return;
    }
    if (!keyDownPlayed_) {
        systemKey_ = (modifiers_ & kAltBit) != 0 && (modifiers_ & kCtrlBit) == 0;
        keyDownPlayed_ = true;
        event_ = {systemKey_ ? KeyEvent::Kind::SystemKeyDown : KeyEvent::Kind::KeyDown,
                  virtualKeyOf(code_)};
        return;
    }
    event_ = {systemKey_ ? KeyEvent::Kind::SystemKeyUp : KeyEvent::Kind::KeyUp,
              virtualKeyOf(code_)};
    keyDownPlayed_ = false;
    code_ = take();
}

void KeyPlayer::stopPlayback() {
    installed_ = false;
    injector_.remove();
}

}  // namespace chronoly
