#pragma once
// A record buffer: the fixed record image of one table plus its memo texts.
//
// The image is byte-exact with the record file: numbers little-endian at
// their declared offsets with no alignment, STRING fields blank-padded,
// CSTRING fields NUL-terminated, DECIMAL fields packed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/layout/table_layout.h"

namespace chronoly {

class Record {
public:
    explicit Record(const TableLayout& layout);

    const TableLayout& layout() const { return *layout_; }
    std::span<const std::uint8_t> image() const { return image_; }
    std::span<std::uint8_t> image() { return image_; }

    // Numbers to 0, STRINGs to blanks, CSTRINGs and memos empty.
    void clear();

    // BYTE, SHORT, LONG and DECIMAL fields. Setting a value wider than the
    // field keeps its low bytes (BYTE, SHORT, LONG) or the nearest value the
    // decimal can hold.
    std::int64_t number(int field) const;
    void setNumber(int field, std::int64_t value);
    bool flag(int field) const { return number(field) == 1; }
    void setFlag(int field, bool on) { setNumber(field, on ? 1 : 0); }

    // STRING and CSTRING fields. text() drops trailing blanks, since
    // comparisons and displays ignore them; rawText() gives a STRING's whole
    // width. setText() truncates or blank-pads a STRING and keeps a CSTRING's
    // terminator, storing at most size-1 characters.
    std::string text(int field) const;
    std::string rawText(int field) const;
    void setText(int field, std::string_view value);

    // Memo texts, at most the memo's declared size.
    const std::string& memo(int index = 0) const { return memos_.at(index); }
    void setMemo(std::string_view value, int index = 0);

    // Copies every field and memo whose name after the prefix matches one of
    // `source`'s, as a History record is made from a Schedule record. Fields
    // without a counterpart keep their values.
    void copyByName(const Record& source);

    // Where a record read from (or written to) a table came from, and a
    // digest of it as it was then, so that writing it back can tell whether
    // someone changed it meanwhile. Values, not buffers: the record carries
    // this wherever it is copied.
    struct Origin {
        std::uint32_t recordNumber = 0;
        std::uint64_t digest = 0;
        friend bool operator==(const Origin&, const Origin&) = default;
    };
    const std::optional<Origin>& origin() const { return origin_; }
    void setOrigin(std::optional<Origin> origin) { origin_ = origin; }
    // A digest of the image and the memos (trailing blanks aside).
    std::uint64_t digest() const;

    // Equal content, memos compared without their trailing blanks; where
    // the records came from does not count.
    friend bool operator==(const Record& a, const Record& b);

private:
    const FieldLayout& fieldAt(int field) const { return layout_->fields.at(field); }
    std::span<std::uint8_t> bytesOf(const FieldLayout& f) { return {&image_[f.offset], f.size}; }
    std::span<const std::uint8_t> bytesOf(const FieldLayout& f) const {
        return {&image_[f.offset], f.size};
    }

    const TableLayout* layout_;
    std::vector<std::uint8_t> image_;
    std::vector<std::string> memos_;
    std::optional<Origin> origin_;
};

}  // namespace chronoly
