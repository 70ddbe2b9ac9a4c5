/*
 * Implements the record buffer. Typed accessors read and write the bytes of image_ at each field's
 * layout offset. Digest and equality both ignore trailing blanks in memos, so records that compare
 * equal also digest alike. copyByName moves values between two different layouts by matching field
 * names.
 */
#include "store/layout/record.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "store/layout/packed_decimal.h"

namespace chronoly {

Record::Record(const TableLayout& layout)
    : layout_(&layout), image_(layout.recordLength), memos_(layout.memos.size()) {
    // Zero-filling alone would leave STRING fields as NULs rather than blanks.
    clear();
}

namespace {

// Memos are mostly blanks after their text; skip them a word at a time.
std::string_view withoutTrailingBlanks(std::string_view text) {
    // The eight-byte word is all spaces, so the comparison does not depend on byte order. The byte
    // loop then trims the remaining 0 to 7 blanks.
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    std::size_t end = text.size();
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + end - 8, 8);
        if (word != kBlanks) break;
        end -= 8;
    }
    while (end > 0 && text[end - 1] == ' ') --end;
    return text.substr(0, end);
}

// FNV-style, but eight bytes a step: every read takes a digest of the whole
// record, so a byte at a time would cost more than the read. Each step is a
// bijection of the running value, so any one changed word changes the result.
class Digest {
public:
    void mix(std::string_view bytes) {
        std::size_t at = 0;
        for (; at + 8 <= bytes.size(); at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, 8);
            step(word);
        }
        // The 0 to 7 leftover bytes are zero-padded, and the length is mixed into the top byte.
        // This way "ab" and "ab\0" differ, and an empty input still takes a step.
        std::uint64_t tail = 0;
        if (at < bytes.size()) std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
        step(tail ^ (static_cast<std::uint64_t>(bytes.size()) << 56));
    }
    std::uint64_t value() const { return h_ ^ (h_ >> 29); }

private:
    void step(std::uint64_t word) {
        h_ = (h_ ^ word) * 1099511628211ull;
        h_ ^= h_ >> 32;
    }
    std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t Record::digest() const {
    Digest d;
    // Each mix call ends with its own length step, so moving a byte from one memo into the next
    // changes the digest. The origin is not part of the digest.
    d.mix({reinterpret_cast<const char*>(image_.data()), image_.size()});
    for (const std::string& m : memos_) d.mix(withoutTrailingBlanks(m));
    return d.value();
}

bool operator==(const Record& a, const Record& b) {
    // Layouts are compared by address, so two identical layouts at different addresses make the
    // records unequal.
    if (a.layout_ != b.layout_ || a.image_ != b.image_) return false;
    for (std::size_t i = 0; i < a.memos_.size(); ++i) {
        if (withoutTrailingBlanks(a.memos_[i]) != withoutTrailingBlanks(b.memos_[i])) {
            return false;
        }
    }
    return true;
}

void Record::clear() {
    std::fill(image_.begin(), image_.end(), 0);
    for (const auto& f : layout_->fields) {
        // DECIMAL fields left as zero bytes read as +0, because sign nibble 0 means positive.
        if (f.type == FieldType::String) std::fill_n(&image_[f.offset], f.size, ' ');
    }
    for (auto& m : memos_) m.clear();
    origin_.reset();
}

std::int64_t Record::number(int field) const {
    const FieldLayout& f = fieldAt(field);
    const auto bytes = bytesOf(f);
    switch (f.type) {
        case FieldType::Byte:
            // The byte is unsigned, so this returns 0 to 255.
            return bytes[0];
        case FieldType::Short: {
            std::int16_t v;
            std::memcpy(&v, bytes.data(), 2);
            return v;
        }
        case FieldType::Long: {
            std::int32_t v;
            std::memcpy(&v, bytes.data(), 4);
            return v;
        }
        case FieldType::Decimal:
            return decodePackedDecimal(bytes);
        default:
            assert(false && "not a numeric field");
            return 0;
    }
}

void Record::setNumber(int field, std::int64_t value) {
    const FieldLayout& f = fieldAt(field);
    auto bytes = bytesOf(f);
    switch (f.type) {
        case FieldType::Byte:
            // Only the low byte is kept; for example, 300 is stored as 44.
            bytes[0] = static_cast<std::uint8_t>(value);
            break;
        case FieldType::Short: {
            const auto v = static_cast<std::int16_t>(value);
            std::memcpy(bytes.data(), &v, 2);
            break;
        }
        case FieldType::Long: {
            const auto v = static_cast<std::int32_t>(value);
            std::memcpy(bytes.data(), &v, 4);
            break;
        }
        case FieldType::Decimal:
            encodePackedDecimal(value, bytes);
            break;
        default:
            assert(false && "not a numeric field");
    }
}

std::string Record::rawText(int field) const {
    const FieldLayout& f = fieldAt(field);
    assert(f.isText() || f.isGroup());
    const auto bytes = bytesOf(f);
    std::size_t length = bytes.size();
    if (f.type == FieldType::CString) {
        // The length runs to the first NUL, or the whole field when there is none.
        length = std::find(bytes.begin(), bytes.end(), 0) - bytes.begin();
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

std::string Record::text(int field) const {
    std::string value = rawText(field);
    // When the field is all blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

void Record::setText(int field, std::string_view value) {
    const FieldLayout& f = fieldAt(field);
    assert(f.isText());
    auto bytes = bytesOf(f);
    if (f.type == FieldType::CString) {
        // At least one byte stays NUL. For example, a 5-byte field given "abcdef" stores "abcd\0".
        const std::size_t n = std::min(value.size(), bytes.size() - 1);
        std::fill(bytes.begin(), bytes.end(), 0);
        std::memcpy(bytes.data(), value.data(), n);
    } else {
        const std::size_t n = std::min(value.size(), bytes.size());
        std::fill(bytes.begin(), bytes.end(), ' ');
        std::memcpy(bytes.data(), value.data(), n);
    }
}

void Record::setMemo(std::string_view value, int index) {
    const std::size_t capacity = layout_->memos.at(index).size;
    // at() throws out_of_range for an index the layout does not declare.
    memos_.at(index).assign(value.substr(0, capacity));
}

void Record::copyByName(const Record& source) {
    const TableLayout& from = source.layout();
    for (std::size_t i = 0; i < layout_->fields.size(); ++i) {
        const FieldLayout& to = layout_->fields[i];
        if (to.isGroup()) continue;
        // The lookup name is the source prefix, a colon, and the destination field's name without
        // its prefix.
        const std::string name = from.prefix + ":" + std::string(unprefixedName(to.name));
        const int j = from.fieldIndex(name);
        if (j < 0 || from.fields[j].isGroup()) continue;
        const FieldLayout& src = from.fields[j];
        const int dst = static_cast<int>(i);
        // When type and size match, the raw bytes are copied exactly. Text goes through text(),
        // which drops trailing blanks, and numbers go through setNumber, which may truncate or
        // clamp. A field where one side is text and the other a number is skipped and keeps its
        // value.
        if (src.type == to.type && src.size == to.size) {
            std::memcpy(&image_[to.offset], &source.image_[src.offset], to.size);
        } else if (to.isText() && src.isText()) {
            setText(dst, source.text(j));
        } else if (!to.isText() && !src.isText()) {
            setNumber(dst, source.number(j));
        }
    }
    for (std::size_t i = 0; i < layout_->memos.size(); ++i) {
        const std::string name =
            from.prefix + ":" + std::string(unprefixedName(layout_->memos[i].name));
        const int j = from.memoIndex(name);
        // setMemo truncates the text to the destination memo's declared size. The origin is left
        // untouched.
        if (j >= 0) setMemo(source.memo(j), static_cast<int>(i));
    }
}

}  // namespace chronoly
