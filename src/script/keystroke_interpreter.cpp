#include "script/keystroke_interpreter.h"

#include "script/key_names.h"
#include "script/key_player.h"

namespace chronoly {

std::vector<KeyAction> interpretKeystrokes(std::string_view text) {
    // Trailing blanks never count, wherever the scan stands.
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

    std::vector<KeyAction> actions;
    while (!text.empty()) {
        const char first = text.front();
        text.remove_prefix(1);
        if (first != '[') {
            actions.push_back(KeyAction::type(first));
            continue;
        }
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) continue;
        actions.push_back(KeyAction::press(std::string(text.substr(0, close))));
        text.remove_prefix(close + 1);
    }
    return actions;
}

std::optional<KeyPlayerError> pressNamedKey(std::string_view name, KeyPlayer& player) {
    const std::optional<KeyCode> code = lookUpKeyName(name);
    if (!code) return std::nullopt;
    return player.press(*code);
}

std::optional<KeyPlayerError> sendKeystrokes(std::string_view text, KeyPlayer& player) {
    std::optional<KeyPlayerError> firstError;
    for (const KeyAction& action : interpretKeystrokes(text)) {
        std::optional<KeyPlayerError> error = action.kind == KeyAction::Kind::PressNamedKey
                                                  ? pressNamedKey(action.name, player)
                                                  : player.type(std::string(1, action.character));
        if (error && !firstError) firstError = std::move(error);
    }
    return firstError;
}

}  // namespace chronoly
