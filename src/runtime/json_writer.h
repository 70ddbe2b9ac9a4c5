#pragma once
// A small streaming JSON writer (RFC 8259) for the programs' machine-readable
// output: objects, arrays, texts and whole numbers, written as they come so
// that a large dump never has to be held in memory.
//
// Output looks like `{"a": [1, 2], "b": "x"}`: one line, a blank after every
// colon and comma. Texts are byte strings of unknown encoding (record files
// store whatever they were given), so each byte that is not part of a valid
// UTF-8 sequence is read as Latin-1 and written as that code point: the
// output is always valid UTF-8 and valid JSON, and ASCII and UTF-8 texts
// come out unchanged.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace chronoly {

// `text` as a JSON string literal, quotes included.
std::string jsonQuoted(std::string_view text);

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();

    // Inside an object every value is preceded by its key.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(std::int64_t number);

    // True once the outermost value is complete.
    bool done() const { return stack_.empty() && wroteValue_; }

private:
    enum class Scope : std::uint8_t { Object, Array };
    struct Level {
        Scope scope;
        bool empty = true;
    };

    // Writes the separator a value needs at this point.
    void beforeValue();
    JsonWriter& open(Scope scope, char bracket);
    JsonWriter& close(Scope scope, char bracket);

    std::ostream& out_;
    std::vector<Level> stack_;
    bool afterKey_ = false;
    bool wroteValue_ = false;
};

}  // namespace chronoly
