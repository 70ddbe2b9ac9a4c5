#pragma once
// The step kinds, as SCR:ACTION holds them. The player compares them case
// for case, ignoring trailing blanks.

#include <string_view>

namespace chronoly::step_action {

inline constexpr std::string_view kSendKeystrokes = "Send Keystrokes";
inline constexpr std::string_view kDde = "DDE (Dynamic Data Exchange)";
inline constexpr std::string_view kSetFocus = "Set Focus";
inline constexpr std::string_view kWait = "Wait";
inline constexpr std::string_view kCloseProgram = "Close Program";

}  // namespace chronoly::step_action
