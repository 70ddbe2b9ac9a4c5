/*
 * Tests interpretKeystrokes, which splits script text into actions: a type action for each plain
 * character and a press action holding a bracketed name's text as written, case and blanks
 * included, without looking it up. The cases show trailing blanks are dropped while leading and
 * inner ones are typed, a '[' with no closing bracket is dropped, a stray ']' is typed, and a name
 * ends at its first ']'.
 */
#include "script/keystroke_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chronoly {
namespace {

std::vector<KeyAction> typed(std::string_view text) {
    std::vector<KeyAction> actions;
    // One type action per character, blanks included.
    for (char c : text) actions.push_back(KeyAction::type(c));
    return actions;
}

std::vector<KeyAction> operator+(std::vector<KeyAction> a, const std::vector<KeyAction>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A single press action carrying the name exactly as written.
std::vector<KeyAction> pressed(const char* name) { return {KeyAction::press(name)}; }

struct InterpretCase {
    const char* label;
    std::string text;
    std::vector<KeyAction> actions;
};

void PrintTo(const InterpretCase& c, std::ostream* os) { *os << c.label; }

class Interpret : public ::testing::TestWithParam<InterpretCase> {};

TEST_P(Interpret, TextGivesActions) {
    const InterpretCase& c = GetParam();
    // Actions compare in order, so an extra, missing or reordered action fails.
    EXPECT_EQ(interpretKeystrokes(c.text), c.actions) << '"' << c.text << '"';
}

// "[[EnterKey]]" presses "[EnterKey" and types the second ']', and "[]" presses an empty name;
// unknown names are still pressed.
INSTANTIATE_TEST_SUITE_P(
    All, Interpret,
    ::testing::Values(
        InterpretCase{"Empty", "", {}}, InterpretCase{"BlanksOnly", "     ", {}},
        InterpretCase{"LettersThenEnter", "Hello[EnterKey]", typed("Hello") + pressed("EnterKey")},
        InterpretCase{"NameKeepsItsCase", "[altb][AltB]", pressed("altb") + pressed("AltB")},
        InterpretCase{"Combination", "[CtrlShiftF10]", pressed("CtrlShiftF10")},
        InterpretCase{"UnknownNameThenLetters", "[NoSuchKey]abc",
                      pressed("NoSuchKey") + typed("abc")},
        InterpretCase{"LostBracketDropped", "a[b", typed("ab")},
        InterpretCase{"LostBracketAtEnd", "ab[", typed("ab")},
        InterpretCase{"LostBracketBeforeBlanks", "ab[   ", typed("ab")},
        InterpretCase{"ClosingBracketTyped", "x]y", typed("x]y")},
        InterpretCase{"LeadingBlanksTyped", "  a", typed("  a")},
        InterpretCase{"InnerBlanksTyped", "a b  c", typed("a b  c")},
        InterpretCase{"TrailingBlanksDropped", "ab   ", typed("ab")},
        InterpretCase{"TrailingBlanksAfterName", "[TabKey]  ", pressed("TabKey")},
        InterpretCase{"NameWithLeadingBlank", "[ EnterKey]", pressed(" EnterKey")},
        InterpretCase{"NameWithTrailingBlank", "[EnterKey ]", pressed("EnterKey ")},
        InterpretCase{"EmptyName", "[]a", pressed("") + typed("a")},
        InterpretCase{"BracketInsideName", "[[EnterKey]]", pressed("[EnterKey") + typed("]")},
        InterpretCase{"LongNames", "[CTRLALTDELETE][CAPSLOCKKEY]",
                      pressed("CTRLALTDELETE") + pressed("CAPSLOCKKEY")},
        InterpretCase{"NamesBackToBack", "[ShiftA]b[KEY1]",
                      pressed("ShiftA") + typed("b") + pressed("KEY1")}),
    [](const ::testing::TestParamInfo<InterpretCase>& param) {
        return std::string(param.param.label);
    });

}  // namespace
}  // namespace chronoly
