#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "script/key_player.h"

namespace chronoly::testing {

// Stands in for the input system: pulls every event the player offers and
// keeps them in order. Caps Lock's toggle flips when its key-down is played,
// as on a real keyboard.
class RecordingKeyInjector final : public KeyInjector {
public:
    bool available = true;
    KeyCode physical = 0;
    bool capsLock = false;
    int installs = 0;
    int removals = 0;
    std::vector<KeyEvent> events;

    bool install(KeyEventSource& source) override {
        if (!available) return false;
        ++installs;
        source_ = &source;
        return true;
    }
    void remove() override {
        ++removals;
        source_ = nullptr;
    }
    KeyCode physicalModifiers() const override { return physical; }
    bool capsLockToggledOn() const override { return capsLock; }

    bool installed() const { return source_ != nullptr; }

    // Pulls at most `limit` events, as the system does while it processes input.
    void play(std::size_t limit = 100000) {
        for (std::size_t i = 0; i < limit && source_ != nullptr; ++i) {
            const KeyEvent event = source_->currentEvent();
            events.push_back(event);
            if (event.virtualKey == kCapsLockVirtualKey &&
                (event.kind == KeyEvent::Kind::KeyDown ||
                 event.kind == KeyEvent::Kind::SystemKeyDown)) {
                capsLock = !capsLock;
            }
            source_->skipToNextEvent();
        }
    }

private:
    KeyEventSource* source_ = nullptr;
};

// A US-style layout: letters and digits on their own keys, upper case and
// the symbols above the digits with Shift.
class FakeKeyboardLayout final : public KeyboardLayout {
public:
    LayoutKey keyFor(char c) const override {
        if (c >= 'a' && c <= 'z') return {static_cast<std::uint8_t>(c - 'a' + 'A'), false};
        if (c >= 'A' && c <= 'Z') return {static_cast<std::uint8_t>(c), true};
        if (c >= '0' && c <= '9') return {static_cast<std::uint8_t>(c), false};
        switch (c) {
            case ' ':
                return {0x20, false};
            case '!':
                return {'1', true};
            case ']':
                return {0xDD, false};
            case '[':
                return {0xDB, false};
            default:
                return {0xFF, true};
        }
    }
};

}  // namespace chronoly::testing
