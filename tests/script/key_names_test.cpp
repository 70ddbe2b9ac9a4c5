/*
 * Tests KeyNameTable, which maps upper-case key names to key codes, and lookUpKeyName. As the
 * cases show, a code keeps the virtual key in its low byte and modifiers above it, 0x100 Shift,
 * 0x200 Ctrl and 0x400 Alt, so ALTB is 0x400 | 0x42 = 0x442. find takes a name exactly as given,
 * while lookUpKeyName also accepts other case and trailing blanks.
 */
#include "script/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace chronoly {
namespace {

TEST(KeyNameTable, HoldsSixHundredThreeUniqueUpperCaseNames) {
    const KeyNameTable& table = KeyNameTable::instance();
    // Of the 603, the 516 combinations are the six prefixes times the 86 suffixes checked below.
    EXPECT_EQ(table.size(), 603u);
    std::set<std::string> names;
    for (const KeyName& entry : table.entries()) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        // Only lower-case ASCII letters are ruled out; digits are part of names such as F10KEY.
        for (char c : entry.name) EXPECT_FALSE(c >= 'a' && c <= 'z') << entry.name;
    }
}

TEST(KeyNameTable, NoCombinationReachesAllThreeModifiersOrCapsLock) {
    for (const KeyName& entry : KeyNameTable::instance().entries()) {
        // No code carries all three modifier bits at once, so no name pairs Ctrl, Alt and Shift.
        EXPECT_NE(modifiersOf(entry.code), kModifierBits) << entry.name;
        // 0x14 is CAPSLOCKKEY's virtual key, so only that name, without any prefix, may reach Caps
        // Lock.
        if (virtualKeyOf(entry.code) == 0x14) {
            EXPECT_EQ(entry.name, "CAPSLOCKKEY");
        }
    }
}

struct NameCase {
    const char* name;
    KeyCode code;
};

class KeyNameCodes : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameCodes, NameHasItsCode) {
    const NameCase& c = GetParam();
    // find answers with the code for a known name and an empty optional otherwise.
    EXPECT_EQ(KeyNameTable::instance().find(c.name), std::optional<KeyCode>(c.code)) << c.name;
}

// Combination names drop a base name's KEY: SHIFTA, not SHIFTAKEY, and PAD7 for KEYPAD7;
// CTRLSHIFTMOUSERIGHT2 shares 0x302 with CTRLSHIFTMOUSERIGHT.
INSTANTIATE_TEST_SUITE_P(
    All, KeyNameCodes,
    ::testing::Values(
        // Base keys, every group and both ends of each run.
        NameCase{"AKEY", 0x41}, NameCase{"MKEY", 0x4D}, NameCase{"ZKEY", 0x5A},
        NameCase{"F1KEY", 0x70}, NameCase{"F10KEY", 0x79}, NameCase{"F12KEY", 0x7B},
        NameCase{"BSKEY", 0x08}, NameCase{"TABKEY", 0x09}, NameCase{"ENTERKEY", 0x0D},
        NameCase{"PAUSEKEY", 0x13}, NameCase{"CAPSLOCKKEY", 0x14}, NameCase{"ESCKEY", 0x1B},
        NameCase{"SPACEKEY", 0x20}, NameCase{"PGUPKEY", 0x21}, NameCase{"PGDNKEY", 0x22},
        NameCase{"ENDKEY", 0x23}, NameCase{"HOMEKEY", 0x24}, NameCase{"LEFTKEY", 0x25},
        NameCase{"UPKEY", 0x26}, NameCase{"RIGHTKEY", 0x27}, NameCase{"DOWNKEY", 0x28},
        NameCase{"PRINTKEY", 0x2C}, NameCase{"INSERTKEY", 0x2D}, NameCase{"DELETEKEY", 0x2E},
        NameCase{"ASTKEY", 0x6A}, NameCase{"PLUSKEY", 0x6B}, NameCase{"MINUSKEY", 0x6D},
        NameCase{"DECIMALKEY", 0x6E}, NameCase{"SLASHKEY", 0x6F}, NameCase{"MOUSELEFT", 0x01},
        NameCase{"MOUSERIGHT", 0x02}, NameCase{"MOUSECENTER", 0x03}, NameCase{"MOUSELEFT2", 0x05},
        NameCase{"MOUSERIGHT2", 0x06}, NameCase{"MOUSECENTER2", 0x07},
        // Digits.
        NameCase{"KEY0", 0x30}, NameCase{"KEY9", 0x39}, NameCase{"KEYPAD0", 0x60},
        NameCase{"KEYPAD9", 0x69},
        // Combinations, including the documented examples.
        NameCase{"SHIFTA", 0x141}, NameCase{"ALTB", 0x442}, NameCase{"CTRLF10", 0x279},
        NameCase{"CTRLALTDELETE", 0x62E}, NameCase{"ALTSHIFTPAD7", 0x567}, NameCase{"CTRL5", 0x235},
        NameCase{"CTRLSHIFTF10", 0x379}, NameCase{"CTRLSHIFTMOUSERIGHT", 0x302},
        NameCase{"CTRLSHIFTMOUSERIGHT2", 0x302}, NameCase{"SHIFTBS", 0x108},
        NameCase{"ALTSLASH", 0x46F}, NameCase{"CTRLALTZ", 0x65A},
        NameCase{"ALTSHIFTMOUSECENTER2", 0x507}, NameCase{"SHIFTPAD0", 0x160},
        NameCase{"CTRLSHIFT9", 0x339}, NameCase{"CTRLALTF12", 0x67B}));

// Written out by hand rather than derived from the base names, so a slip in
// either list shows up as a missing or wrong combination.
TEST(KeyNameTable, EverySuffixTakesEveryPrefix) {
    struct Suffix {
        std::string name;
        KeyCode code;
    };
    std::vector<Suffix> suffixes;
    // Letters use their ASCII codes as virtual keys: A is 0x41.
    for (char c = 'A'; c <= 'Z'; ++c)
        suffixes.push_back({std::string(1, c), static_cast<KeyCode>(c)});
    for (int f = 1; f <= 12; ++f)
        suffixes.push_back({"F" + std::to_string(f), static_cast<KeyCode>(0x6F + f)});
    for (int d = 0; d <= 9; ++d) {
        suffixes.push_back({std::to_string(d), static_cast<KeyCode>(0x30 + d)});
        suffixes.push_back({"PAD" + std::to_string(d), static_cast<KeyCode>(0x60 + d)});
    }
    const std::vector<Suffix> named = {
        {"BS", 0x08},          {"TAB", 0x09},        {"ENTER", 0x0D},       {"PAUSE", 0x13},
        {"ESC", 0x1B},         {"SPACE", 0x20},      {"PGUP", 0x21},        {"PGDN", 0x22},
        {"END", 0x23},         {"HOME", 0x24},       {"LEFT", 0x25},        {"UP", 0x26},
        {"RIGHT", 0x27},       {"DOWN", 0x28},       {"PRINT", 0x2C},       {"INSERT", 0x2D},
        {"DELETE", 0x2E},      {"AST", 0x6A},        {"PLUS", 0x6B},        {"MINUS", 0x6D},
        {"DECIMAL", 0x6E},     {"SLASH", 0x6F},      {"MOUSELEFT", 0x01},   {"MOUSERIGHT", 0x02},
        {"MOUSECENTER", 0x03}, {"MOUSELEFT2", 0x05}, {"MOUSERIGHT2", 0x06}, {"MOUSECENTER2", 0x07}};
    suffixes.insert(suffixes.end(), named.begin(), named.end());
    // 26 letters, 12 function keys, 10 digits, 10 pad digits and 28 named keys make 86.
    ASSERT_EQ(suffixes.size(), 86u);

    // The two-modifier prefixes are ORs of the single bits, CTRLSHIFT being 0x200 | 0x100 = 0x300;
    // none holds all three.
    const std::vector<std::pair<std::string, KeyCode>> prefixes = {
        {"SHIFT", 0x100},     {"CTRL", 0x200},     {"ALT", 0x400},
        {"CTRLSHIFT", 0x300}, {"ALTSHIFT", 0x500}, {"CTRLALT", 0x600}};
    const KeyNameTable& table = KeyNameTable::instance();
    for (const auto& [prefix, bits] : prefixes) {
        for (const Suffix& suffix : suffixes) {
            const std::string name = prefix + suffix.name;
            // The key list gives this one name the single-click code.
            const KeyCode code = name == "CTRLSHIFTMOUSERIGHT2"
                                     ? static_cast<KeyCode>(0x302)
                                     : static_cast<KeyCode>(bits | suffix.code);
            EXPECT_EQ(table.find(name), std::optional<KeyCode>(code)) << name;
        }
    }
}

TEST(KeyNameTable, AbsentNames) {
    const KeyNameTable& table = KeyNameTable::instance();
    // Each name is near a real one: a prefix on a full base name, a bare suffix, a key past the
    // end of a run, three modifiers, a cut or lengthened name, CAPSLOCK with or without prefix,
    // and blanks on either side, which find does not strip.
    for (const char* name : {"", "CAPSLOCK", "SHIFTCAPSLOCK", "CTRLCAPSLOCKKEY", "CTRLALTSHIFTA",
                             "CTRLSHIFTALTA", "SHIFTAKEY", "ALTKEY0", "A", "F13KEY", "KEY10",
                             "CTRLALTDELETEX", "CTRLALTDELET", "ENTER", " ENTERKEY", "ENTERKEY "}) {
        EXPECT_FALSE(table.find(name).has_value()) << '"' << name << '"';
    }
}

TEST(LookUpKeyName, IgnoresCaseAndTrailingBlanksButNotLeadingOnes) {
    // lookUpKeyName accepts any case and trailing blanks, but a leading blank, an empty name or a
    // blank one finds nothing.
    EXPECT_EQ(lookUpKeyName("altb"), std::optional<KeyCode>(0x442));
    EXPECT_EQ(lookUpKeyName("AltB"), std::optional<KeyCode>(0x442));
    EXPECT_EQ(lookUpKeyName("CtrlShiftF10"), std::optional<KeyCode>(0x379));
    EXPECT_EQ(lookUpKeyName("EnterKey   "), std::optional<KeyCode>(0x0D));
    EXPECT_FALSE(lookUpKeyName(" EnterKey").has_value());
    EXPECT_FALSE(lookUpKeyName("").has_value());
    EXPECT_FALSE(lookUpKeyName("   ").has_value());
}

}  // namespace
}  // namespace chronoly
