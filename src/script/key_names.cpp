#include "script/key_names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace chronoly {
namespace {

struct BaseKey {
    const char* name;
    KeyCode code;
};

// Named keys other than letters and function keys; the letters and F1-F12
// follow a numbering rule and are generated.
constexpr std::array<BaseKey, 29> kOtherBaseKeys{{
    {"BSKEY", 0x08},        {"TABKEY", 0x09},      {"ENTERKEY", 0x0D},   {"PAUSEKEY", 0x13},
    {"CAPSLOCKKEY", 0x14},  {"ESCKEY", 0x1B},      {"SPACEKEY", 0x20},   {"PGUPKEY", 0x21},
    {"PGDNKEY", 0x22},      {"ENDKEY", 0x23},      {"HOMEKEY", 0x24},    {"LEFTKEY", 0x25},
    {"UPKEY", 0x26},        {"RIGHTKEY", 0x27},    {"DOWNKEY", 0x28},    {"PRINTKEY", 0x2C},
    {"INSERTKEY", 0x2D},    {"DELETEKEY", 0x2E},   {"ASTKEY", 0x6A},     {"PLUSKEY", 0x6B},
    {"MINUSKEY", 0x6D},     {"DECIMALKEY", 0x6E},  {"SLASHKEY", 0x6F},   {"MOUSELEFT", 0x01},
    {"MOUSERIGHT", 0x02},   {"MOUSECENTER", 0x03}, {"MOUSELEFT2", 0x05}, {"MOUSERIGHT2", 0x06},
    {"MOUSECENTER2", 0x07},
}};

constexpr std::array<std::pair<const char*, KeyCode>, 6> kPrefixes{{
    {"SHIFT", kShiftBit},
    {"CTRL", kCtrlBit},
    {"ALT", kAltBit},
    {"CTRLSHIFT", kCtrlBit | kShiftBit},
    {"ALTSHIFT", kAltBit | kShiftBit},
    {"CTRLALT", kCtrlBit | kAltBit},
}};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string withoutKeyEnding(std::string_view name) {
    constexpr std::string_view ending = "KEY";
    if (name.size() > ending.size() && name.substr(name.size() - ending.size()) == ending) {
        name.remove_suffix(ending.size());
    }
    return std::string(name);
}

}  // namespace

KeyNameTable::KeyNameTable() {
    std::vector<KeyName> base;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        base.push_back({std::string(1, letter) + "KEY", static_cast<KeyCode>(letter)});
    }
    for (int f = 1; f <= 12; ++f) {
        base.push_back({"F" + std::to_string(f) + "KEY", static_cast<KeyCode>(0x70 + f - 1)});
    }
    for (const BaseKey& key : kOtherBaseKeys) base.push_back({key.name, key.code});

    std::vector<KeyName> digits;
    for (int d = 0; d <= 9; ++d) {
        digits.push_back({"KEY" + std::to_string(d), static_cast<KeyCode>(0x30 + d)});
    }
    for (int d = 0; d <= 9; ++d) {
        digits.push_back({"KEYPAD" + std::to_string(d), static_cast<KeyCode>(0x60 + d)});
    }

    // Caps Lock is a toggle, so it has no combination forms.
    std::vector<KeyName> suffixes;
    for (const KeyName& key : base) {
        if (key.name == "CAPSLOCKKEY") continue;
        suffixes.push_back({withoutKeyEnding(key.name), key.code});
    }
    for (const KeyName& key : digits) {
        suffixes.push_back({key.name.substr(3), key.code});  // "0".."9", "PAD0".."PAD9"
    }

    entries_ = base;
    entries_.insert(entries_.end(), digits.begin(), digits.end());
    for (const auto& [prefix, bits] : kPrefixes) {
        for (const KeyName& suffix : suffixes) {
            entries_.push_back({prefix + suffix.name, static_cast<KeyCode>(suffix.code | bits)});
        }
    }
    // The one name whose code the published key list gives differently from
    // the combination rule: Ctrl+Shift with the right button's single click
    // (0x302), not its double click. Scripts written against that list rely
    // on it, so it stays.
    for (KeyName& entry : entries_) {
        if (entry.name == "CTRLSHIFTMOUSERIGHT2") entry.code = 0x302;
    }
}

const KeyNameTable& KeyNameTable::instance() {
    static const KeyNameTable table;
    return table;
}

std::optional<KeyCode> KeyNameTable::find(std::string_view name) const {
    std::string wanted(name);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), upper);
    for (const KeyName& entry : entries_) {
        if (entry.name == wanted) return entry.code;
    }
    return std::nullopt;
}

std::optional<KeyCode> lookUpKeyName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return KeyNameTable::instance().find(name);
}

}  // namespace chronoly
