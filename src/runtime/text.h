#pragma once
// The few text operations stored fields need: fixed-width texts are padded
// with blanks, and names are compared in upper case.

#include <cstddef>
#include <string>
#include <string_view>

namespace chronoly {

std::string trimRight(std::string_view text);
std::string trimLeft(std::string_view text);
// ASCII letters only; other bytes (UTF-8 included) stay as they are.
std::string upperCase(std::string_view text);

enum class Backslashes { Escape, Keep };

// `text` with backslash, tab, CR and LF written as \\, \t, \r and \n, so
// that any text fits on one line and in one tab-separated column. Text
// only for people to read may keep its backslashes single.
std::string escapedForLine(std::string_view text, Backslashes backslashes = Backslashes::Escape);

// The length of the valid UTF-8 sequence at the start of `s`, 0 when there
// is none. Overlong forms, surrogates and code points past U+10FFFF are not
// valid (RFC 3629). REQUIRES: `s` is not empty.
std::size_t utf8SequenceLength(std::string_view s);

// Record texts are bytes of unknown encoding: valid UTF-8 stays as it is,
// and each other byte is read as the Latin-1 character of that value.
std::string asUtf8(std::string_view text);

}  // namespace chronoly
