#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_injection.h"

namespace chronoly {

struct KeyName {
    std::string name;  // upper case
    KeyCode code = 0;
};

// The names a script may put in square brackets, each with its key code.
class KeyNameTable {
public:
    static const KeyNameTable& instance();

    const std::vector<KeyName>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // Case-insensitive, whole-name comparison; blanks count like any other
    // character, so a name with a leading or trailing blank is not found.
    std::optional<KeyCode> find(std::string_view name) const;

private:
    KeyNameTable();
    std::vector<KeyName> entries_;
};

// The lookup a bracketed name gets: upper case, trailing blanks removed,
// leading blanks kept (and so not found).
std::optional<KeyCode> lookUpKeyName(std::string_view name);

}  // namespace chronoly
