#pragma once
// The few text operations stored fields need: fixed-width texts are padded
// with blanks, and names are compared in upper case.

#include <string>
#include <string_view>

namespace chronoly {

std::string trimRight(std::string_view text);
std::string trimLeft(std::string_view text);
// ASCII letters only; other bytes (UTF-8 included) stay as they are.
std::string upperCase(std::string_view text);

}  // namespace chronoly
