/*
 * Tests JSON text quoting and the streaming JSON writer. Quoted texts escape what JSON requires
 * and always come out as valid UTF-8. The writer nests objects and arrays with their separators,
 * reports through `done` when the outermost container closes, and writes integers regardless of
 * the stream's locale.
 */
#include "runtime/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

namespace chronoly {
namespace {

TEST(JsonWriter, TextsAreEscapedAndAlwaysValidUtf8) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::string_view quoted;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"empty", "", R"("")"},
        {"quote and backslash", R"(say "C:\")", R"("say \"C:\\\"")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls", "\x01\x1f", R"("\u0001\u001f")"},
        {"NUL", "a\0b"sv, R"("a\u0000b")"},
        {"DEL and slash need nothing", "\x7f/", "\"\x7f/\""},
        {"UTF-8 of 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        // Bytes outside valid UTF-8 stand for their Latin-1 characters.
        {"Latin-1", "Caf\xE9", "\"Caf\xC3\xA9\""},
        {"lowest and highest stray bytes", "\x80\xFF", "\"\xC2\x80\xC3\xBF\""},
        {"sequence cut off at the end", "\xE2\x82", "\"\xC3\xA2\xC2\x82\""},
        {"sequence cut off by ASCII",
         "\xC3"
         "A",
         "\"\xC3\x83"
         "A\""},
        {"overlong", "\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
        {"overlong of 3 bytes", "\xE0\x80\x80", "\"\xC3\xA0\xC2\x80\xC2\x80\""},
        {"overlong of 4 bytes", "\xF0\x8F\xBF\xBF", "\"\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF\""},
        {"surrogate", "\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\xC3\xB4\xC2\x90\xC2\x80\xC2\x80\""},
        {"valid after stray", "\xE9\xC3\xA9", "\"\xC3\xA9\xC3\xA9\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonQuoted(c.text), c.quoted) << c.name;
}

// Items are separated by ", " and keys followed by ": ". Empty containers print as {} and [], and
// both int64 extremes print in full. A key is quoted and escaped like any text value.
TEST(JsonWriter, NestsObjectsAndArraysWithSeparators) {
    std::ostringstream out;
    JsonWriter json(out);
    json.beginObject();
    json.key("empty object").beginObject().endObject();
    json.key("empty array").beginArray().endArray();
    json.key("numbers").beginArray().value(std::int64_t{0}).value(std::int64_t{-15});
    json.value(std::numeric_limits<std::int64_t>::min());
    json.value(std::numeric_limits<std::int64_t>::max()).endArray();
    json.key("records").beginArray();
    json.beginObject().key("a\"b").value("x").key("n").value(std::int64_t{1}).endObject();
    json.beginObject().endObject();
    json.endArray();
    // `done` stays false until the outermost container is closed.
    EXPECT_FALSE(json.done());
    json.endObject();
    EXPECT_TRUE(json.done());
    EXPECT_EQ(out.str(), R"({"empty object": {}, "empty array": [], )"
                         R"("numbers": [0, -15, -9223372036854775808, 9223372036854775807], )"
                         R"("records": [{"a\"b": "x", "n": 1}, {}]})");
}

// A stream set to a locale that groups digits must still get JSON numbers.
TEST(JsonWriter, NumbersIgnoreTheStreamsLocale) {
    // This facet groups digits in threes with commas, so plain stream output of 1234567 would read
    // 1,234,567.
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::ostringstream out;
    // The new locale owns the facet and deletes it when no locale uses it any longer.
    out.imbue(std::locale(out.getloc(), new Grouping));
    JsonWriter json(out);
    json.beginArray().value(std::int64_t{1234567}).endArray();
    EXPECT_EQ(out.str(), "[1234567]");
}

}  // namespace
}  // namespace chronoly
