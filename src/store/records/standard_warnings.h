#pragma once
// The numbered standard warnings through which every file problem reaches
// the user: message text, caption, icon, buttons, default button, and for
// some the text the program halts with once the user has closed the box.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/prompter.h"

namespace chronoly {

struct StandardWarning {
    Message message;
    // Set when the warning ends the program after the user closes it (for
    // warning 2 only when the answer is No).
    std::optional<std::string> haltText;
};

// Warning `number` with its two slots filled (trailing blanks removed) and
// the error text. `errorCode` is the code the error text describes, which
// warning 15 looks at. Unknown numbers give a plain message naming the number.
StandardWarning standardWarning(int number, std::string_view first, std::string_view second,
                                std::string_view errorText, int errorCode);

}  // namespace chronoly
