#include "store/file/key_encoding.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "store/layout/packed_decimal.h"

namespace chronoly {

namespace {

// Decoded layouts are checked before use, so a component outside the record
// is a programming error; without assertions it contributes no bytes rather
// than reading past the image.
const FieldLayout* componentField(const Record& record, std::uint16_t fieldNumber) {
    const auto& fields = record.layout().fields;
    assert(fieldNumber < fields.size());
    if (fieldNumber >= fields.size()) return nullptr;
    const FieldLayout& f = fields[fieldNumber];
    assert(f.offset + f.size <= record.image().size());
    if (f.offset + f.size > record.image().size()) return nullptr;
    return &f;
}

std::span<const std::uint8_t> bytesOf(const FieldLayout& field, const Record& record) {
    return record.image().subspan(field.offset, field.size);
}

std::span<std::uint8_t> bytesOf(const FieldLayout& field, Record& record) {
    return record.image().subspan(field.offset, field.size);
}

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::uint8_t kTopBit = 0x80;
constexpr std::uint8_t kNegativeSign = 0xF0;

}  // namespace

std::string encodeKeyComponent(const FieldLayout& field, const Record& record, bool ignoreCase) {
    if (field.offset + field.size > record.image().size()) return {};
    const auto bytes = bytesOf(field, record);
    std::string out(bytes.begin(), bytes.end());
    if (out.empty()) return out;
    auto flipTopBit = [&out] { out[0] = static_cast<char>(out[0] ^ kTopBit); };

    switch (field.type) {
        case FieldType::Short:
        case FieldType::Long:
            // Two's complement read most significant byte first sorts negatives
            // after positives; flipping the sign bit puts them before.
            std::reverse(out.begin(), out.end());
            flipTopBit();
            break;
        case FieldType::Decimal:
            // Digits are sign-magnitude, so a larger negative magnitude must
            // give smaller bytes: complementing reverses the digit order, and
            // clearing the sign half first leaves negatives below 0x80.
            if ((bytes[0] & kNegativeSign) == kNegativeSign) {
                out[0] = static_cast<char>(bytes[0] & ~kNegativeSign);
                for (char& c : out) c = static_cast<char>(0xFF - static_cast<std::uint8_t>(c));
            }
            flipTopBit();
            break;
        case FieldType::CString: {
            // Blanks after the terminator make "abc" and "abc " one key value,
            // as they are for a STRING.
            const auto end = std::find(out.begin(), out.end(), '\0');
            std::fill(end, out.end(), ' ');
            [[fallthrough]];
        }
        case FieldType::String:
            if (ignoreCase) std::transform(out.begin(), out.end(), out.begin(), foldCase);
            break;
        case FieldType::Byte:
        case FieldType::Group:
            break;
    }
    return out;
}

std::string encodeKeyValue(const KeyLayout& key, const Record& record) {
    std::string out;
    for (std::uint16_t number : key.components) {
        if (const FieldLayout* f = componentField(record, number)) {
            out += encodeKeyComponent(*f, record, key.ignoresCase());
        }
    }
    return out;
}

bool keyComponentsEmpty(const KeyLayout& key, const Record& record) {
    for (std::uint16_t number : key.components) {
        const FieldLayout* f = componentField(record, number);
        if (f == nullptr || f->size == 0) continue;
        const auto bytes = bytesOf(*f, record);
        auto all = [&bytes](std::uint8_t value) {
            return std::all_of(bytes.begin(), bytes.end(),
                               [value](std::uint8_t b) { return b == value; });
        };
        bool empty = false;
        switch (f->type) {
            case FieldType::String:
                empty = all(' ');
                break;
            case FieldType::CString:
                empty = bytes[0] == 0;
                break;
            case FieldType::Decimal:
                // A negative zero is still zero: only the digits count.
                empty =
                    (bytes[0] & 0x0F) == 0 && std::all_of(bytes.begin() + 1, bytes.end(),
                                                          [](std::uint8_t b) { return b == 0; });
                break;
            case FieldType::Byte:
            case FieldType::Short:
            case FieldType::Long:
            case FieldType::Group:
                empty = all(0);
                break;
        }
        if (!empty) return false;
    }
    return true;
}

void setKeyComponentExtreme(const KeyLayout& key, int component, bool highest, Record& record) {
    assert(component >= 0 && static_cast<std::size_t>(component) < key.components.size());
    if (component < 0 || static_cast<std::size_t>(component) >= key.components.size()) return;
    const std::uint16_t number = key.components[component];
    const FieldLayout* f = componentField(record, number);
    if (f == nullptr || f->size == 0) return;
    // Written byte by byte rather than through setNumber(), so that a field of
    // unexpected width from a damaged file cannot be overrun.
    const auto bytes = bytesOf(*f, record);
    switch (f->type) {
        case FieldType::Short:
        case FieldType::Long:
            // Little-endian: the sign lives in the top bit of the last byte.
            std::fill(bytes.begin(), bytes.end(), highest ? 0xFF : 0x00);
            bytes.back() = highest ? 0x7F : 0x80;
            break;
        case FieldType::Decimal: {
            const std::int64_t limit = packedDecimalLimit(f->size);
            encodePackedDecimal(highest ? limit : -limit, bytes);
            break;
        }
        case FieldType::Byte:
        case FieldType::String:
        case FieldType::CString:
        case FieldType::Group:
            // Texts take raw bytes rather than a text: 0x00 and 0xFF lie below
            // and above every character. A CSTRING of NULs encodes as blanks,
            // which is below every text without control characters.
            std::fill(bytes.begin(), bytes.end(), highest ? 0xFF : 0x00);
            break;
    }
}

}  // namespace chronoly
