#include "runtime/text.h"

namespace chronoly {

std::string trimRight(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

std::string trimLeft(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    return std::string(start == std::string_view::npos ? std::string_view{} : text.substr(start));
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string escapedForLine(std::string_view text, Backslashes backslashes) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += backslashes == Backslashes::Escape ? "\\\\" : "\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace chronoly
