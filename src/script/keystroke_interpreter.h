#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chronoly {

class KeyPlayer;
struct KeyPlayerError;

// One thing a keystroke text asks for: type a character as it is written,
// or press the key named in square brackets.
struct KeyAction {
    enum class Kind { TypeCharacter, PressNamedKey };
    Kind kind = Kind::TypeCharacter;
    char character = 0;  // TypeCharacter
    std::string name;    // PressNamedKey, as written between the brackets

    static KeyAction type(char c) { return {Kind::TypeCharacter, c, {}}; }
    static KeyAction press(std::string n) { return {Kind::PressNamedKey, 0, std::move(n)}; }
    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// Consumes the whole text; malformed notation never fails, it degrades to
// typing (a "[" without its "]" is dropped and the rest typed as written).
std::vector<KeyAction> interpretKeystrokes(std::string_view text);

// Presses the code of a bracketed name; a name not in the table sends nothing.
std::optional<KeyPlayerError> pressNamedKey(std::string_view name, KeyPlayer& player);

// Interprets the text and hands every action to the player. Reports the
// first error the player gave; the remaining actions are still handed on.
std::optional<KeyPlayerError> sendKeystrokes(std::string_view text, KeyPlayer& player);

}  // namespace chronoly
