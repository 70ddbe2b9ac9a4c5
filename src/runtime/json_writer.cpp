/*
 * Writes JSON text as it comes. jsonQuoted escapes texts, and JsonWriter keeps a stack with one
 * Level for each open object or array. beforeValue, key, open and close keep the separators right:
 * in an array the comma goes before every value but the first, while in an object key writes the
 * comma and beforeValue only checks that a key came first. wroteValue_ is set by every scalar and
 * every closing bracket, so done() turns true once the stack is empty again. The order of calls is
 * checked only by assert.
 */
#include "runtime/json_writer.h"

#include <cassert>
#include <string>

#include "runtime/text.h"

namespace chronoly {

namespace {

void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

}  // namespace

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        // Bytes below 0x20, '"' and '\' must be escaped; 0x7F and above are never escaped, only
        // copied as UTF-8 or recoded.
        const auto c = static_cast<unsigned char>(text.front());
        if (c < 0x20 || c == '"' || c == '\\') {
            appendEscaped(out, c);
            text.remove_prefix(1);
        } else if (const std::size_t n = utf8SequenceLength(text); n > 0) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        } else {
            // A stray byte stands for the Latin-1 character of that value.
            out += static_cast<char>(0xC0 | (c >> 6));
            // Byte 0xE9 becomes 0xC3 0xA9, the UTF-8 form of U+00E9.
            out += static_cast<char>(0x80 | (c & 0x3F));
            text.remove_prefix(1);
        }
    }
    out += '"';
    return out;
}

// A top-level value needs no separator, and the assert keeps a second outermost value out.
void JsonWriter::beforeValue() {
    assert(!done() && "a JSON text holds one outermost value");
    if (stack_.empty()) return;
    Level& level = stack_.back();
    if (level.scope == Scope::Object) {
        assert(afterKey_ && "an object member needs its key first");
        afterKey_ = false;
        return;
    }
    // Inside an array the comma goes before each element except the first.
    if (!level.empty) out_ << ", ";
    level.empty = false;
}

JsonWriter& JsonWriter::open(Scope scope, char bracket) {
    beforeValue();
    out_ << bracket;
    stack_.push_back({scope});
    return *this;
}

JsonWriter& JsonWriter::close(Scope scope, char bracket) {
    assert(!stack_.empty() && stack_.back().scope == scope && !afterKey_);
    (void)scope;
    out_ << bracket;
    stack_.pop_back();
    // A closed container counts as a complete value; this is what lets done() turn true for a
    // top-level object or array.
    wroteValue_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginObject() { return open(Scope::Object, '{'); }
JsonWriter& JsonWriter::endObject() { return close(Scope::Object, '}'); }
JsonWriter& JsonWriter::beginArray() { return open(Scope::Array, '['); }
JsonWriter& JsonWriter::endArray() { return close(Scope::Array, ']'); }

// The object's comma is written here rather than in beforeValue, so it falls between members,
// before each key.
JsonWriter& JsonWriter::key(std::string_view name) {
    assert(!stack_.empty() && stack_.back().scope == Scope::Object && !afterKey_);
    Level& level = stack_.back();
    if (!level.empty) out_ << ", ";
    level.empty = false;
    out_ << jsonQuoted(name) << ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    out_ << jsonQuoted(text);
    wroteValue_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    beforeValue();
    out_ << std::to_string(number);  // never a locale's digit grouping
    wroteValue_ = true;
    return *this;
}

}  // namespace chronoly
