/*
 * Trims spaces, upper-cases ASCII letters, escapes control characters for one-line output, and
 * validates and repairs UTF-8. asUtf8 walks its input with utf8SequenceLength: a valid sequence is
 * copied whole, and any other byte becomes the two-byte encoding of the same value.
 */
#include "runtime/text.h"

namespace chronoly {

std::string trimRight(std::string_view text) {
    // Only spaces count as blanks here, so tabs stay; an all-space text gives npos and an empty
    // result.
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

std::size_t utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < s.size() && (byte(i) & 0xC0) == 0x80;
    };
    // Reads s[0] without a check, so an empty `s` breaks the REQUIRES in the header.
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they can only begin overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        // E0 80 80 would encode U+0000 in three bytes, so an E0 lead needs a second byte of at
        // least A0.
        if (b0 == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (b0 == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (b0 == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

std::string asUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (const std::size_t n = utf8SequenceLength(text); n > 0) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
            continue;
        }
        const auto c = static_cast<unsigned char>(text.front());
        // Only bytes 0x80..0xFF get here, since lower ones have length 1; e.g. 0xE9 gives 0xC0|3 =
        // 0xC3 and 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace chronoly
