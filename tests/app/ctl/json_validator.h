/*
 * Walks the text once, keeping a position and a nesting depth, with one recursive method per JSON
 * construct. Each method consumes what it accepts and returns false at the first fault. fail
 * records only the first message, with the byte offset where it happened, and problem returns it.
 * The depth limit bounds the recursion on deeply nested input.
 */
#pragma once
// A strict JSON (RFC 8259) reader that only says whether a text is valid:
// the grammar, escapes, and UTF-8 of every string (overlong forms,
// surrogates and stray bytes refused). Written here so that the tests need
// no outside parser.

#include <cstddef>
#include <string>
#include <string_view>

namespace chronoly::ctl::testing {

class JsonValidator {
public:
    // An empty text when `json` is one valid JSON text, else what is wrong
    // and where.
    static std::string problem(std::string_view json) {
        JsonValidator v(json);
        v.skipBlanks();
        // value leaves pos_ just after the value; blanks may surround it, but anything else after
        // it is a fault.
        if (!v.value()) return v.error_;
        v.skipBlanks();
        if (v.pos_ != v.in_.size()) return v.fail("text after the value");
        return {};
    }

private:
    explicit JsonValidator(std::string_view in) : in_(in) {}

    // Only the first message is kept, so callers that fail in turn as the recursion unwinds cannot
    // overwrite the precise one.
    std::string fail(const std::string& what) {
        if (error_.empty()) error_ = what + " at byte " + std::to_string(pos_);
        return error_;
    }
    bool reject(const std::string& what) {
        fail(what);
        return false;
    }

    bool atEnd() const { return pos_ >= in_.size(); }
    // Gives 0 at the end of the text, which no valid token starts with, so the callers' checks
    // fail there.
    unsigned char peek() const { return atEnd() ? 0 : static_cast<unsigned char>(in_[pos_]); }
    bool take(char c) {
        if (atEnd() || in_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++pos_;
        }
    }
    bool literal(std::string_view word) {
        // substr stops at the end of the text, so a truncated word compares unequal.
        if (in_.substr(pos_, word.size()) != word) return reject("bad literal");
        pos_ += word.size();
        return true;
    }

    bool value() {
        // Counts open values; past 200 the text is refused instead of recursing further, and the
        // decrement below runs on every path.
        if (++depth_ > 200) return reject("nested too deep");
        bool ok = false;
        switch (peek()) {
            case '{':
                ok = object();
                break;
            case '[':
                ok = array();
                break;
            case '"':
                ok = string();
                break;
            case 't':
                ok = literal("true");
                break;
            case 'f':
                ok = literal("false");
                break;
            case 'n':
                ok = literal("null");
                break;
            // Anything else, the end of the text included, is tried as a number, which reports
            // 'expected a value' when it starts with neither '-' nor a digit.
            default:
                ok = number();
                break;
        }
        --depth_;
        return ok;
    }

    bool object() {
        // The caller has already seen the brace, so take only consumes it.
        take('{');
        skipBlanks();
        // An empty object; after a comma the loop demands a member name, so a trailing comma
        // before '}' is refused.
        if (take('}')) return true;
        while (true) {
            skipBlanks();
            if (peek() != '"') return reject("expected a member name");
            if (!string()) return false;
            skipBlanks();
            if (!take(':')) return reject("expected ':'");
            skipBlanks();
            if (!value()) return false;
            skipBlanks();
            if (take('}')) return true;
            if (!take(',')) return reject("expected ',' or '}'");
        }
    }

    bool array() {
        take('[');
        skipBlanks();
        // An empty array; a trailing comma before ']' is refused because value then finds ']'.
        if (take(']')) return true;
        while (true) {
            skipBlanks();
            if (!value()) return false;
            skipBlanks();
            if (take(']')) return true;
            if (!take(',')) return reject("expected ',' or ']'");
        }
    }

    bool digits() {
        const std::size_t start = pos_;
        while (peek() >= '0' && peek() <= '9') ++pos_;
        return pos_ > start;
    }

    bool number() {
        take('-');
        // A leading 0 must stand alone: '0.5' passes, '01' is refused.
        if (take('0')) {
            if (peek() >= '0' && peek() <= '9') return reject("leading zero");
        } else if (!digits()) {
            return reject("expected a value");
        }
        // A fraction and an exponent each need at least one digit: '1.' and '1e' fail, '1e+5'
        // passes.
        if (take('.') && !digits()) return reject("expected digits after '.'");
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return reject("expected exponent digits");
        }
        return true;
    }

    static bool isHex(unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool continuation() {
        // A continuation byte has the form 10xxxxxx.
        if ((peek() & 0xC0) != 0x80) return false;
        ++pos_;
        return true;
    }

    bool utf8Sequence() {
        const unsigned char b0 = peek();
        ++pos_;
        // The second byte is looked at before its own continuation check, to narrow the range that
        // the first byte allows.
        const unsigned char b1 = peek();
        if (b0 >= 0xC2 && b0 <= 0xDF) return continuation();
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            // E0 followed by less than A0 would be an overlong form, and ED followed by A0 or more
            // a surrogate; both are refused.
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0)) return false;
            return continuation() && continuation();
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            // F0 followed by less than 90 would be overlong, and F4 followed by 90 or more lies
            // beyond U+10FFFF.
            if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90)) return false;
            return continuation() && continuation() && continuation();
        }
        // C0, C1, F5 and above, and a continuation byte in first place all land here.
        return false;
    }

    bool string() {
        take('"');
        while (true) {
            if (atEnd()) return reject("unterminated string");
            const unsigned char c = peek();
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return reject("raw control character in a string");
            if (c == '\\') {
                ++pos_;
                // At the end of the text peek gives 0, which the escape check below refuses.
                const unsigned char e = peek();
                ++pos_;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++pos_) {
                        if (!isHex(peek())) return reject("bad \\u escape");
                    }
                } else if (std::string_view("\"\\/bfnrt").find(static_cast<char>(e)) ==
                               std::string_view::npos ||
                           e == 0) {
                    return reject("bad escape");
                }
            } else if (c < 0x80) {
                ++pos_;
            } else if (!utf8Sequence()) {
                return reject("invalid UTF-8 in a string");
            }
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::string error_;
};

}  // namespace chronoly::ctl::testing
