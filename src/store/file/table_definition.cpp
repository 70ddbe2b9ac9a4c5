/*
 * Encodes a table's layout into a byte stream, decodes it again, and compares a stored stream
 * against a declared layout. Writer and Reader handle 16-bit values low byte first and NUL-ended
 * texts. Parser reads a whole stream into a StoredDefinition: the header counts, then each field,
 * memo and key in order. It checks every count against the bytes left and every field against the
 * record length before it keeps anything. Decoding then also refuses field extras that a
 * TableLayout cannot hold. Comparing walks both layouts in a fixed order and returns a message for
 * the first difference only, or empty text when they agree.
 */
#include "store/file/table_definition.h"

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>

namespace chronoly {

namespace {

// The smallest byte count each item can occupy (all its texts empty), used to
// refuse counts that the rest of the stream could not hold before anything is
// allocated for them.
constexpr std::size_t kMinFieldBytes = 1 + 2 + 1 + 2 + 2 + 2 + 2;
// A memo is at least two NULs for two empty texts plus its size and flags words, 6 bytes. A key is
// two NULs, the attributes byte and the component count, 5 bytes. A field is 12: type, offset,
// name NUL, elements, size and four skipped bytes.
constexpr std::size_t kMinMemoBytes = 1 + 1 + 2 + 2;
constexpr std::size_t kMinKeyBytes = 1 + 1 + 1 + 2;
// Each key component is a field number followed by a flags word.
constexpr std::size_t kComponentBytes = 2 + 2;
// The digit count is stored in one byte.
constexpr std::uint16_t kMaxDecimalSize = 128;

// The cast lets any byte value reach the switch; values that match no listed enumerator fall out
// of it and return false.
bool isKnownType(std::uint8_t code) {
    switch (static_cast<FieldType>(code)) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::Decimal:
        case FieldType::String:
        case FieldType::CString:
        case FieldType::Group:
            return true;
    }
    return false;
}

// Only used in messages, so a code outside the enum still gets a readable name instead of failing.
std::string typeName(FieldType type) {
    switch (type) {
        case FieldType::Byte:
            return "BYTE";
        case FieldType::Short:
            return "SHORT";
        case FieldType::Long:
            return "LONG";
        case FieldType::Decimal:
            return "DECIMAL";
        case FieldType::String:
            return "STRING";
        case FieldType::CString:
            return "CSTRING";
        case FieldType::Group:
            return "GROUP";
    }
    return "type code " + std::to_string(static_cast<int>(type));
}

// Gives the digit count stored with a decimal, 2 * size - 1; for example, 5 bytes give 9 digits.
// Decoding expects exactly this value, and encoding writes it.
std::uint8_t decimalDigits(std::uint16_t size) { return static_cast<std::uint8_t>(2 * size - 1); }

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    // Low byte first, the same order in which Reader::u16 puts the value back together.
    void u16(std::uint16_t v) {
        out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Lets container sizes be written directly; the value is cast to 16 bits before it is written.
    void u16(std::size_t v) { u16(static_cast<std::uint16_t>(v)); }
    // A NUL inside a name would end it early and shift everything after it.
    void text(const std::string& s) {
        const std::string_view v(s.c_str());
        out_.insert(out_.end(), v.begin(), v.end());
        out_.push_back(0);
    }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    std::size_t remaining() const { return in_.size() - pos_; }

    bool u8(std::uint8_t& v) {
        if (remaining() < 1) return false;
        v = in_[pos_++];
        return true;
    }
    bool u16(std::uint16_t& v) {
        if (remaining() < 2) return false;
        v = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    // Reads up to the next NUL and steps past it. If no NUL is left it returns false and pos_ does
    // not move.
    bool text(std::string& s) {
        for (std::size_t end = pos_; end < in_.size(); ++end) {
            if (in_[end] == 0) {
                s.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                         in_.begin() + static_cast<std::ptrdiff_t>(end));
                pos_ = end + 1;
                return true;
            }
        }
        return false;
    }
    // Refuses to move past the end, so every read after a failed one still sees the same position.
    bool skip(std::size_t n) {
        if (remaining() < n) return false;
        pos_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

// Items of a stored field that FieldLayout has no place for; the comparison
// needs them, and decoding accepts only the values a plain field has.
struct FieldExtras {
    // The defaults are what a plain field has: one element, with no digits or places.
    // declaredExtras builds on them.
    std::uint16_t elements = 1;
    std::uint8_t digits = 0;
    std::uint8_t places = 0;
};

struct StoredDefinition {
    std::uint16_t version = 0;
    TableLayout layout;
    std::vector<FieldExtras> extras;  // one per field
};

// The index is zero-based, so index 0 gives "field 1 (NAME)", the same numbering that the parser's
// messages use.
std::string itemLabel(const char* kind, std::size_t index, const std::string& name) {
    return std::string(kind) + " " + std::to_string(index + 1) + " (" + name + ")";
}

// "field 3 (SCH:CATEGORY): size 20 stored, 24 declared"; table-wide items
// have no label.
std::string storedDeclared(const std::string& label, std::string_view item,
                           const std::string& stored, const std::string& declared) {
    std::string text = label.empty() ? "" : label + ": ";
    text.append(item);
    return text + " " + stored + " stored, " + declared + " declared";
}

std::string number(std::size_t v) { return std::to_string(v); }

// Formats the byte as two upper-case hex digits; 5 becomes "0x05". Eight bytes are enough for
// "0xFF" and its NUL.
std::string hexByte(std::uint8_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// Names are compared after unprefixedName on each, through equalsIgnoringCase. A stored "SCH:Name"
// and a declared "sch:NAME" pass this check if those helpers strip the prefix and ignore case.
bool sameName(const std::string& a, const std::string& b) {
    return equalsIgnoringCase(unprefixedName(a), unprefixedName(b));
}

class Parser {
public:
    Parser(std::span<const std::uint8_t> stream, StoredDefinition& def, std::string& error)
        : in_(stream), def_(def), error_(error) {}

    // Each section's count is checked before its loop starts, so a damaged count fails with a
    // message and nothing is allocated for it. Keys come last because their components refer to
    // fields that must already be parsed.
    bool run() {
        std::uint16_t fieldCount = 0, memoCount = 0, keyCount = 0;
        TableLayout& t = def_.layout;
        if (!in_.u16(def_.version) || !in_.u16(t.recordLength) || !in_.u16(fieldCount) ||
            !in_.u16(memoCount) || !in_.u16(keyCount)) {
            return fail("truncated header");
        }
        // Both versions are accepted and read the same way; the parser makes no distinction
        // between them.
        if (def_.version != 1 && def_.version != 2) {
            return fail("unknown definition version " + number(def_.version));
        }
        if (!fits(fieldCount, kMinFieldBytes, "fields")) return false;
        for (std::size_t i = 0; i < fieldCount; ++i) {
            if (!field(i)) return false;
        }
        if (!fits(memoCount, kMinMemoBytes, "memos")) return false;
        for (std::size_t i = 0; i < memoCount; ++i) {
            if (!memo(i)) return false;
        }
        if (!fits(keyCount, kMinKeyBytes, "keys")) return false;
        for (std::size_t i = 0; i < keyCount; ++i) {
            if (!key(i)) return false;
        }
        // A stream with bytes left after the last key is damaged too, even when every item parsed.
        if (in_.remaining() != 0) {
            return fail("stream continues for " + number(in_.remaining()) +
                        " bytes after the last key");
        }
        // The prefix is whatever comes before the first colon of the first field's name.
        // "SCH:CATEGORY" gives "SCH"; with no colon the prefix stays as the layout default.
        if (!t.fields.empty()) {
            const std::string& first = t.fields.front().name;
            const auto colon = first.find(':');
            if (colon != std::string::npos) t.prefix = first.substr(0, colon);
        }
        return true;
    }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // Division avoids an overflow from multiplying. With 30 bytes left and 12 bytes per field, at
    // most 2 fields are allowed, so a count of 3 fails here.
    bool fits(std::size_t count, std::size_t minBytes, const char* what) {
        if (count <= in_.remaining() / minBytes) return true;
        return fail(number(count) + " " + what + " cannot fit in the " + number(in_.remaining()) +
                    " bytes left");
    }

    // Reads the items in the order encodeTableDefinition writes them. The label needs the name, so
    // it can only be built after the name has been read. The field and its extras go into their
    // vectors together, which keeps both vectors the same length.
    bool field(std::size_t i) {
        FieldLayout f;
        FieldExtras x;
        std::uint8_t code = 0;
        const std::string at = "field " + number(i + 1);
        if (!in_.u8(code) || !in_.u16(f.offset) || !in_.text(f.name) || !in_.u16(x.elements) ||
            !in_.u16(f.size) || !in_.skip(4)) {
            return fail("truncated in " + at);
        }
        const std::string label = at + " (" + f.name + ")";
        if (f.name.empty()) return fail(at + " has no name");
        if (!isKnownType(code)) return fail(label + ": unknown type code " + number(code));
        f.type = static_cast<FieldType>(code);
        // Decimals carry a digits byte and a places byte. Text fields carry a word and a text that
        // are read only to move past them.
        if (f.type == FieldType::Decimal) {
            if (!in_.u8(x.digits) || !in_.u8(x.places)) return fail("truncated in " + label);
        } else if (f.isText()) {
            std::uint16_t reserved = 0;
            std::string reservedText;
            if (!in_.u16(reserved) || !in_.text(reservedText)) {
                return fail("truncated in " + label);
            }
        }
        // Records are read through these sizes, so a wrong one would reach
        // past a number or past the record image.
        if (!f.isGroup() && f.size == 0) return fail(label + ": size 0");
        // For a type where fixedFieldSize is nonzero, the stored size must be exactly that size.
        if (fixedFieldSize(f.type) != 0 && f.size != fixedFieldSize(f.type)) {
            return fail(label + ": size " + number(f.size) + " for a " + typeName(f.type));
        }
        if (f.type == FieldType::Decimal && f.size > kMaxDecimalSize) {
            return fail(label + ": decimal of " + number(f.size) + " bytes");
        }
        // The sum is done in int after promotion, so 65535 + 65535 does not wrap, and a field that
        // ends exactly at the record length passes.
        if (f.offset + f.size > def_.layout.recordLength) {
            return fail(label + ": bytes " + number(f.offset) + " to " + number(f.offset + f.size) +
                        " beyond the record length " + number(def_.layout.recordLength));
        }
        def_.layout.fields.push_back(std::move(f));
        def_.extras.push_back(x);
        return true;
    }

    // The leading text and the flags word are read to keep the position right, and then dropped.
    bool memo(std::size_t i) {
        MemoLayout m;
        std::string external;
        std::uint16_t flags = 0;
        const std::string at = "memo " + number(i + 1);
        if (!in_.text(external) || !in_.text(m.name) || !in_.u16(m.size) || !in_.u16(flags)) {
            return fail("truncated in " + at);
        }
        if (m.name.empty()) return fail(at + " has no name");
        def_.layout.memos.push_back(std::move(m));
        return true;
    }

    // A key needs a name and at least one component, and its component count is checked against
    // the bytes left like the other counts.
    bool key(std::size_t i) {
        KeyLayout k;
        std::string external;
        std::uint16_t count = 0;
        const std::string at = "key " + number(i + 1);
        if (!in_.text(external) || !in_.text(k.name) || !in_.u8(k.attributes) || !in_.u16(count)) {
            return fail("truncated in " + at);
        }
        if (k.name.empty()) return fail(at + " has no name");
        const std::string label = at + " (" + k.name + ")";
        if (count == 0) return fail(label + " has no components");
        if (!fits(count, kComponentBytes, "components")) return false;
        const auto& fields = def_.layout.fields;
        // Field numbers are zero-based indexes into the fields already parsed; any number at or
        // past their count is refused, and so is a group.
        for (std::size_t c = 0; c < count; ++c) {
            std::uint16_t fieldNumber = 0, flags = 0;
            if (!in_.u16(fieldNumber) || !in_.u16(flags)) return fail("truncated in " + label);
            if (fieldNumber >= fields.size()) {
                return fail(label + ": component " + number(c + 1) + " names field number " +
                            number(fieldNumber) + " of " + number(fields.size()));
            }
            if (fields[fieldNumber].isGroup()) {
                return fail(label + ": component " + number(c + 1) + " is the group " +
                            fields[fieldNumber].name);
            }
            k.components.push_back(fieldNumber);
        }
        def_.layout.keys.push_back(std::move(k));
        return true;
    }

    Reader in_;
    StoredDefinition& def_;
    std::string& error_;
};

bool parseDefinition(std::span<const std::uint8_t> stream, StoredDefinition& def,
                     std::string& error) {
    return Parser(stream, def, error).run();
}

// What a field declared through a TableLayout implies: one element, no places, and for a decimal
// the digit count derived from its size.
FieldExtras declaredExtras(const FieldLayout& f) {
    FieldExtras x;
    if (f.type == FieldType::Decimal) x.digits = decimalDigits(f.size);
    return x;
}

// The number is shown one-based. The name is added only when the number is in range for that
// layout, because stored and declared layouts may differ in length.
std::string componentText(const TableLayout& t, std::uint16_t fieldNumber) {
    std::string text = "field " + number(fieldNumber + 1u);
    if (fieldNumber < t.fields.size()) text += " (" + t.fields[fieldNumber].name + ")";
    return text;
}

// Checks run in a fixed order: type, offset, name, elements, size, digits, places. Only the first
// mismatch is reported. Stored extras come from the stream, while the declared ones come from
// declaredExtras.
std::string compareField(const FieldLayout& s, const FieldExtras& sx, const FieldLayout& d,
                         std::size_t i) {
    const std::string label = itemLabel("field", i, d.name);
    const FieldExtras dx = declaredExtras(d);
    if (s.type != d.type) return storedDeclared(label, "type", typeName(s.type), typeName(d.type));
    if (s.offset != d.offset) {
        return storedDeclared(label, "offset", number(s.offset), number(d.offset));
    }
    if (!sameName(s.name, d.name)) return storedDeclared(label, "name", s.name, d.name);
    if (sx.elements != dx.elements) {
        return storedDeclared(label, "elements", number(sx.elements), number(dx.elements));
    }
    if (s.size != d.size) return storedDeclared(label, "size", number(s.size), number(d.size));
    if (sx.digits != dx.digits) {
        return storedDeclared(label, "digits", number(sx.digits), number(dx.digits));
    }
    if (sx.places != dx.places) {
        return storedDeclared(label, "decimal places", number(sx.places), number(dx.places));
    }
    return {};
}

// The caller has already matched the key counts, so index i is valid in both layouts. Components
// are only compared after their counts agree.
std::string compareKey(const TableLayout& stored, const TableLayout& declared, std::size_t i) {
    const KeyLayout& s = stored.keys[i];
    const KeyLayout& d = declared.keys[i];
    const std::string label = itemLabel("key", i, d.name);
    if (!sameName(s.name, d.name)) return storedDeclared(label, "name", s.name, d.name);
    if (s.attributes != d.attributes) {
        return storedDeclared(label, "attributes", hexByte(s.attributes), hexByte(d.attributes));
    }
    if (s.components.size() != d.components.size()) {
        return storedDeclared(label, "components", number(s.components.size()),
                              number(d.components.size()));
    }
    for (std::size_t c = 0; c < s.components.size(); ++c) {
        if (s.components[c] != d.components[c]) {
            const std::string item = "component " + number(c + 1);
            return storedDeclared(label, item, componentText(stored, s.components[c]),
                                  componentText(declared, d.components[c]));
        }
    }
    return {};
}

}  // namespace

// Writes the header and then every field, memo and key, in the order Parser::run reads them back.
std::vector<std::uint8_t> encodeTableDefinition(const TableLayout& layout) {
    std::vector<std::uint8_t> out;
    Writer w(out);
    w.u16(kDefinitionVersion);
    w.u16(layout.recordLength);
    w.u16(layout.fields.size());
    w.u16(layout.memos.size());
    w.u16(layout.keys.size());
    for (const FieldLayout& f : layout.fields) {
        w.u8(static_cast<std::uint8_t>(f.type));
        w.u16(f.offset);
        w.text(f.name);
        // Always one element, followed by the size and two zero words: the four bytes the parser
        // skips.
        w.u16(std::uint16_t{1});
        w.u16(f.size);
        w.u16(std::uint16_t{0});
        w.u16(std::uint16_t{0});
        // A decimal gets its derived digit count and zero places. A text field repeats its size
        // and adds an empty text, which the parser reads and drops.
        if (f.type == FieldType::Decimal) {
            w.u8(decimalDigits(f.size));
            w.u8(0);
        } else if (f.isText()) {
            w.u16(f.size);
            w.text("");
        }
    }
    for (const MemoLayout& m : layout.memos) {
        w.text("");
        w.text(m.name);
        w.u16(m.size);
        w.u16(std::uint16_t{0});
    }
    for (const KeyLayout& k : layout.keys) {
        w.text("");
        w.text(k.name);
        w.u8(k.attributes);
        w.u16(k.components.size());
        for (std::uint16_t c : k.components) {
            w.u16(c);
            w.u16(std::uint16_t{0});
        }
    }
    return out;
}

// Takes the layout only when the stream parses and every field's extras equal declaredExtras. When
// error is null the failure reason is thrown away.
std::optional<TableLayout> decodeTableDefinition(std::span<const std::uint8_t> stream,
                                                 std::string* error) {
    StoredDefinition def;
    std::string message;
    if (parseDefinition(stream, def, message)) {
        // Arrays and decimals with places are valid streams, but a layout
        // cannot describe them; refusing beats reading them as plain fields.
        for (std::size_t i = 0; i < def.extras.size() && message.empty(); ++i) {
            const FieldLayout& f = def.layout.fields[i];
            const FieldExtras expected = declaredExtras(f);
            const FieldExtras& x = def.extras[i];
            const std::string label = itemLabel("field", i, f.name);
            if (x.elements != expected.elements) {
                message = label + ": " + number(x.elements) + " elements";
            } else if (x.digits != expected.digits || x.places != expected.places) {
                message = label + ": " + number(x.digits) + " digits, " + number(x.places) +
                          " decimal places in " + number(f.size) + " bytes";
            }
        }
        // Only the first field whose extras do not match is reported, because the loop stops once
        // message is set.
        if (message.empty()) return std::move(def.layout);
    }
    if (error != nullptr) *error = std::move(message);
    return std::nullopt;
}

// Empty text means the stored definition matches. Otherwise it describes the first difference
// found: record length, then the counts, then fields, memos and keys one at a time.
std::string compareTableDefinition(std::span<const std::uint8_t> stored,
                                   const TableLayout& declared) {
    StoredDefinition def;
    std::string error;
    if (!parseDefinition(stored, def, error)) return "stored definition is damaged: " + error;
    const TableLayout& s = def.layout;
    const TableLayout& d = declared;
    const std::string table;  // table-wide items have no label
    // Counts are compared before any per-item comparison, so the loops below can index both
    // layouts with the same i.
    if (s.recordLength != d.recordLength) {
        return storedDeclared(table, "record length", number(s.recordLength),
                              number(d.recordLength));
    }
    if (s.fields.size() != d.fields.size()) {
        return storedDeclared(table, "fields", number(s.fields.size()), number(d.fields.size()));
    }
    if (s.memos.size() != d.memos.size()) {
        return storedDeclared(table, "memos", number(s.memos.size()), number(d.memos.size()));
    }
    if (s.keys.size() != d.keys.size()) {
        return storedDeclared(table, "keys", number(s.keys.size()), number(d.keys.size()));
    }
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
        std::string difference = compareField(s.fields[i], def.extras[i], d.fields[i], i);
        if (!difference.empty()) return difference;
    }
    for (std::size_t i = 0; i < s.memos.size(); ++i) {
        const std::string label = itemLabel("memo", i, d.memos[i].name);
        if (!sameName(s.memos[i].name, d.memos[i].name)) {
            return storedDeclared(label, "name", s.memos[i].name, d.memos[i].name);
        }
        if (s.memos[i].size != d.memos[i].size) {
            return storedDeclared(label, "size", number(s.memos[i].size), number(d.memos[i].size));
        }
    }
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        std::string difference = compareKey(s, d, i);
        if (!difference.empty()) return difference;
    }
    return {};
}

}  // namespace chronoly
