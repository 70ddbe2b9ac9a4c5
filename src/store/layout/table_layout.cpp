/*
 * Looks fields, memos and keys up by name without regard to ASCII case, renames a whole layout
 * under another prefix, and builds layouts field by field at a running offset. The builder holds
 * one TableLayout. field() places each field at the current record length and then adds its size.
 * group() marks a span at that offset without adding to it. key() turns component names into
 * indexes of fields already declared, so keys must follow the fields they name.
 */
#include "store/layout/table_layout.h"

#include <cassert>

namespace chronoly {

namespace {

// Folds only A to Z; every other byte, non-ASCII letters included, compares as it is.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Linear scan that returns the first match, so of two entries whose names differ only in case, the
// later one is never found.
template <typename Items>
int indexByName(const Items& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (equalsIgnoringCase(items[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::uint16_t fixedFieldSize(FieldType type) {
    switch (type) {
        case FieldType::Byte:
            return 1;
        case FieldType::Short:
            return 2;
        case FieldType::Long:
            return 4;
        default:
            return 0;
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view unprefixedName(std::string_view name) {
    // Splits at the first colon only: "A:B:C" gives "B:C".
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

int TableLayout::fieldIndex(std::string_view name) const { return indexByName(fields, name); }
int TableLayout::memoIndex(std::string_view name) const { return indexByName(memos, name); }
int TableLayout::keyIndex(std::string_view name) const { return indexByName(keys, name); }

// Only names change, so offsets, sizes, record length and key component numbers stay valid in the
// copy; "SCH:DATE" under "SCH1" becomes "SCH1:DATE", and declaredName is kept.
TableLayout TableLayout::withPrefix(std::string_view newPrefix) const {
    TableLayout alias = *this;
    alias.prefix = std::string(newPrefix);
    auto rename = [&](std::string& name) {
        name = alias.prefix + ":" + std::string(unprefixedName(name));
    };
    for (auto& f : alias.fields) rename(f.name);
    for (auto& m : alias.memos) rename(m.name);
    for (auto& k : alias.keys) rename(k.name);
    return alias;
}

TableLayoutBuilder::TableLayoutBuilder(std::string declaredName, std::string prefix) {
    layout_.declaredName = std::move(declaredName);
    layout_.prefix = std::move(prefix);
}

std::string TableLayoutBuilder::fullName(std::string_view name) const {
    return layout_.prefix + ":" + std::string(name);
}

TableLayoutBuilder& TableLayoutBuilder::field(std::string_view name, FieldType type,
                                              std::uint16_t size) {
    // A fixed-size type overrides any size passed, so field("ID", Long) takes 4 bytes; other types
    // need their size, and groups must go through group().
    if (fixedFieldSize(type) != 0) size = fixedFieldSize(type);
    assert(size > 0 && type != FieldType::Group);
    // The offset is the running length: in Schedule, ID (4) and TASKTYPE (20) put CATEGORY at 24.
    layout_.fields.push_back({fullName(name), type, layout_.recordLength, size});
    layout_.recordLength = static_cast<std::uint16_t>(layout_.recordLength + size);
    return *this;
}

TableLayoutBuilder& TableLayoutBuilder::group(std::string_view name, std::uint16_t size) {
    // Placed at the current offset without advancing it, so the group shares its offset with the
    // field after it; its size is taken as given.
    layout_.fields.push_back({fullName(name), FieldType::Group, layout_.recordLength, size});
    return *this;
}

TableLayoutBuilder& TableLayoutBuilder::memo(std::string_view name, std::uint16_t size) {
    layout_.memos.push_back({fullName(name), size});
    return *this;
}

TableLayoutBuilder& TableLayoutBuilder::key(std::string_view name, std::uint8_t attributes,
                                            std::initializer_list<std::string_view> fields) {
    KeyLayout key{fullName(name), attributes, {}};
    for (std::string_view f : fields) {
        // Components are looked up among fields declared so far, groups included, so a later or
        // unknown field fails the assertion.
        const int index = layout_.fieldIndex(fullName(f));
        assert(index >= 0);
        key.components.push_back(static_cast<std::uint16_t>(index));
    }
    layout_.keys.push_back(std::move(key));
    return *this;
}

}  // namespace chronoly
