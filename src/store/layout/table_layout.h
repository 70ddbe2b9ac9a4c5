#pragma once
// The declared shape of a table: its fields with their byte offsets in the
// record image, its memos and its keys. The record image is exactly what the
// record file stores, so offsets and sizes here are part of the file format.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chronoly {

// The numbers are the type codes written into a stored table definition.
enum class FieldType : std::uint8_t {
    Byte = 1,
    Short = 2,
    Long = 6,
    Decimal = 10,
    String = 18,
    CString = 19,
    Group = 22,
};

// The size of the fixed-size types (BYTE 1, SHORT 2, LONG 4); 0 for the
// others, whose size the declaration gives.
std::uint16_t fixedFieldSize(FieldType type);

struct FieldLayout {
    std::string name;  // as declared: prefix, colon, upper case ("SCH:ID")
    FieldType type = FieldType::Byte;
    std::uint16_t offset = 0;
    std::uint16_t size = 0;

    bool isGroup() const { return type == FieldType::Group; }
    bool isText() const { return type == FieldType::String || type == FieldType::CString; }
};

struct MemoLayout {
    std::string name;  // "SCH:MESSAGE"
    std::uint16_t size = 0;
};

// Key attribute bits, as stored in the table definition.
namespace key_attr {
inline constexpr std::uint8_t kDuplicates = 0x01;
inline constexpr std::uint8_t kOmitEmpty = 0x02;
inline constexpr std::uint8_t kIgnoreCase = 0x04;
inline constexpr std::uint8_t kPrimary = 0x10;
}  // namespace key_attr

struct KeyLayout {
    std::string name;  // "SCH:KEYDATE"
    std::uint8_t attributes = 0;
    std::vector<std::uint16_t> components;  // field numbers, counted from 0

    bool allowsDuplicates() const { return attributes & key_attr::kDuplicates; }
    bool omitsEmpty() const { return attributes & key_attr::kOmitEmpty; }
    bool ignoresCase() const { return attributes & key_attr::kIgnoreCase; }
};

struct TableLayout {
    std::string declaredName;  // "SM\!Schedule", "TagFile_.KDB"
    std::string prefix;        // "SCH"
    std::uint16_t recordLength = 0;
    std::vector<FieldLayout> fields;  // declaration order, groups included
    std::vector<MemoLayout> memos;
    std::vector<KeyLayout> keys;

    // Index of a field, memo or key by its full name ("sch:date" finds
    // "SCH:DATE"), ignoring ASCII case; -1 when there is none.
    int fieldIndex(std::string_view name) const;
    int memoIndex(std::string_view name) const;
    int keyIndex(std::string_view name) const;

    // The same table declared again under another prefix, with every field,
    // memo and key renamed (SCH1 beside SCH).
    TableLayout withPrefix(std::string_view newPrefix) const;
};

// The part of a declared name after the prefix and colon ("SCH:DATE" gives
// "DATE"); the whole name when it has no colon.
std::string_view unprefixedName(std::string_view name);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Builds a layout field by field, placing each field right after the one
// before it, without alignment gaps. Names are given without the prefix.
class TableLayoutBuilder {
public:
    TableLayoutBuilder(std::string declaredName, std::string prefix);

    TableLayoutBuilder& field(std::string_view name, FieldType type, std::uint16_t size = 0);
    // A named span over the fields that follow it; it adds no bytes itself.
    TableLayoutBuilder& group(std::string_view name, std::uint16_t size);
    TableLayoutBuilder& memo(std::string_view name, std::uint16_t size);
    TableLayoutBuilder& key(std::string_view name, std::uint8_t attributes,
                            std::initializer_list<std::string_view> componentFields);
    TableLayout build() const { return layout_; }

private:
    std::string fullName(std::string_view name) const;
    TableLayout layout_;
};

}  // namespace chronoly
