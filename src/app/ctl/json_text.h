#pragma once
// Small JSON values built whole, in the layout JsonWriter streams
// (`{"a": 1, "b": [true, null]}`). JsonWriter has no booleans or null,
// which the task commands need; their output is a few records, so building
// it in memory costs nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chronoly::ctl {

inline constexpr std::string_view kJsonNull = "null";

class JsonObject {
public:
    // `json` is a value already in JSON form.
    JsonObject& member(std::string_view key, std::string_view json);
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, std::int64_t value);
    JsonObject& boolean(std::string_view key, bool value);

    std::string str() const { return "{" + members_ + "}"; }

private:
    std::string members_;
};

// The elements, each already in JSON form, as one array.
std::string jsonArray(const std::vector<std::string>& elements);

}  // namespace chronoly::ctl
