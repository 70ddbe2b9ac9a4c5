#include "app/ctl/json_validator.h"

#include <gtest/gtest.h>

namespace chronoly::ctl::testing {
namespace {

// The JSON checks of the dump tests are only as good as the validator.
TEST(ChronolyctlJsonValidator, AcceptsValidTextsAndRejectsBrokenOnes) {
    const std::string_view valid[] = {
        R"({"a": [1, -2.5e3, 0, "x\u00e9\n\"", true, false, null], "b": {}})",
        "[]\n",
        "\"Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80\"",
    };
    for (std::string_view json : valid) EXPECT_EQ(JsonValidator::problem(json), "") << json;

    const std::string_view invalid[] = {
        "",
        R"({"a": 1,})",
        R"({"a" 1})",
        "[01]",
        "[1] x",
        R"(["\q"])",
        R"(["\u12g4"])",
        "[\"tab\there\"]",
        "[\"caf\xE9\"]",           // Latin-1, not UTF-8
        "[\"\xC0\xAF\"]",          // overlong
        "[\"\xED\xA0\x80\"]",      // surrogate
        "[\"\xF4\x90\x80\x80\"]",  // past U+10FFFF
        "[\"open]",
        "{\"a\": [1}",
    };
    for (std::string_view json : invalid) EXPECT_NE(JsonValidator::problem(json), "") << json;
}

}  // namespace
}  // namespace chronoly::ctl::testing
