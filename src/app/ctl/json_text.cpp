/*
 * Builds JSON text by concatenation. JsonObject appends each member as a quoted key, ": " and a
 * value already in JSON form, separated by ", ". jsonArray joins ready-made elements the same way.
 */
#include "app/ctl/json_text.h"

#include "runtime/json_writer.h"

namespace chronoly::ctl {

JsonObject& JsonObject::member(std::string_view key, std::string_view json) {
    // Adds a separator before every member but the first.
    if (!members_.empty()) members_ += ", ";
    members_ += jsonQuoted(key);
    members_ += ": ";
    members_ += json;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) {
    return member(key, jsonQuoted(value));
}

JsonObject& JsonObject::number(std::string_view key, std::int64_t value) {
    return member(key, std::to_string(value));
}

JsonObject& JsonObject::boolean(std::string_view key, bool value) {
    return member(key, value ? "true" : "false");
}

std::string jsonArray(const std::vector<std::string>& elements) {
    std::string text = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) text += ", ";
        text += elements[i];
    }
    return text + "]";
}

}  // namespace chronoly::ctl
