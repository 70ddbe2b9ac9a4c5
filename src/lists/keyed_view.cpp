/*
 * Maps key values to numbers for the scroll bar, then reads pages of a table's records in key
 * order through KeyedView, keeping to an optional range and filter. Every read positions the table
 * handle, either at an edge of the range, at a key value or at a stored record, and then reads on
 * with readOn; readOn drops filtered records and stops at the first record outside the range.
 * fromValue and from fill forward and then call topUp, which fills a short page with records from
 * before it. toppedUp_ records how many rows topUp placed first, and locate uses it to pick the
 * row to highlight.
 */
#include "lists/keyed_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "store/file/key_encoding.h"
#include "store/file/status.h"

namespace chronoly {

namespace {

// Bytes of a text that count towards its place in the order: enough to
// tell apart values a scroll bar of 100 steps can show.
constexpr std::size_t kMeasuredBytes = 6;

// Decides between the text and number handling in every function below; `at` throws for a field
// the layout lacks.
bool isText(const Record& r, int field) { return r.layout().fields.at(field).isText(); }

// Casts through unsigned char because std::toupper is undefined for negative char values.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// Each byte counts 256 times less than the one before it, so for texts, as for numbers, a larger
// result means later in the order; "AB" gives 65/256 + 66/65536 + four padded spaces.
double orderValue(const Record& record, int field, bool ignoreCase, std::size_t skip) {
    if (!isText(record, field)) return static_cast<double>(record.number(field));
    const std::string text = record.rawText(field);
    double value = 0;
    double scale = 1.0 / 256;
    for (std::size_t i = skip; i < skip + kMeasuredBytes; ++i, scale /= 256) {
        // Short texts are padded with spaces, so "AB" and "AB  " give the same value.
        char c = i < text.size() ? text[i] : ' ';
        if (ignoreCase) c = upper(c);
        value += static_cast<unsigned char>(c) * scale;
    }
    return value;
}

// Inverse of orderValue: each of the six rounds takes the integer part of value × 256 as the next
// byte, and the fraction left feeds the next round; a number field is just rounded.
void setOrderValue(Record& record, int field, double value, std::string_view prefix) {
    if (!isText(record, field)) {
        record.setNumber(field, std::llround(value));
        return;
    }
    std::string text(prefix);
    for (std::size_t i = 0; i < kMeasuredBytes; ++i) {
        value *= 256;
        // Clamping keeps a value at or past 1.0, or below 0, from producing bytes outside 0..255.
        const int byte = std::clamp(static_cast<int>(std::floor(value)), 0, 255);
        text.push_back(static_cast<char>(byte));
        value -= byte;
    }
    record.setText(field, text);
}

KeyedView::KeyedView(Table& table, ViewOrder order) : table_(table) { setOrder(std::move(order)); }

// The range's value is encoded once here, so againstRange encodes only the record it compares; the
// page is dropped because its rows belonged to the old order.
void KeyedView::setOrder(ViewOrder order) {
    key_ = order.key;
    filter_ = std::move(order.filter);
    range_ = std::move(order.range);
    rangeValue_.clear();
    if (range_) {
        const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
        rangeValue_ = encodeKeyComponent(table_.layout().fields.at(key.components.front()), *range_,
                                         key.ignoresCase());
    }
    rows_.clear();
}

int KeyedView::againstRange(const Record& r) const {
    if (!range_) return 0;
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    const std::string value =
        encodeKeyComponent(table_.layout().fields.at(key.components.front()), r, key.ignoresCase());
    // Only the sign matters; a byte-wise comparison of the encoded values follows the key's own
    // order.
    return value.compare(rangeValue_);
}

bool KeyedView::positionAtEdge(bool end) {
    // Without a range the whole key is read, so positioning at the key itself is enough.
    if (!range_) return table_.positionByKey(key_);
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    Record edge = *range_;
    // Component 0 keeps the range's value; each component after it is set by
    // setKeyComponentExtreme for the requested end.
    for (std::size_t c = 1; c < key.components.size(); ++c) {
        setKeyComponentExtreme(key, static_cast<int>(c), end, edge);
    }
    return table_.positionAtKeyValue(key_, edge);
}

std::string KeyedView::positionOf(std::size_t row) const {
    return TableHandle::positionOf(rows_.at(row));
}

int KeyedView::rowOf(const std::string& position) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (positionOf(i) == position) return static_cast<int>(i);
    }
    return -1;
}

bool KeyedView::readOn(bool forward, int count, std::vector<Record>* out) {
    for (int read = 0; read < count;) {
        Record r = table_.newRecord();
        const bool ok = forward ? table_.next(r) : table_.previous(r);
        // Running out of records is the normal end of a read, so only other errors report failure.
        if (!ok) return table_.store().error().code == err::kRecordNotAvailable;
        // Records come in key order: the first one past the range ends it.
        if (againstRange(r) != 0) return true;
        // Filtered-out records do not count towards `count`, so a sparse filter can read far past
        // the page.
        if (!keeps(r)) continue;
        out->push_back(std::move(r));
        ++read;
    }
    return true;
}

bool KeyedView::fillFrom(bool forward, int count) {
    rows_.clear();
    const bool ok = readOn(forward, count, &rows_);
    // A backward read collects records last-first; reversing restores key order.
    if (!forward) std::reverse(rows_.begin(), rows_.end());
    return ok;
}

bool KeyedView::first(int count) {
    toppedUp_ = 0;
    if (!positionAtEdge(false)) return false;
    return fillFrom(true, count);
}

bool KeyedView::last(int count) {
    toppedUp_ = 0;
    if (!positionAtEdge(true)) return false;
    return fillFrom(false, count);
}

bool KeyedView::topUp(int count) {
    toppedUp_ = 0;
    const int missing = count - static_cast<int>(rows_.size());
    if (missing <= 0) return true;
    if (rows_.empty()) {
        // Nothing from there on: the last page, on its last record.
        const bool ok = last(count);
        // Highlights the last record: with nothing at or after the requested place, the nearest
        // record is the last one.
        toppedUp_ = std::max(0, static_cast<int>(rows_.size()) - 1);
        return ok;
    }
    Record before = table_.newRecord();
    // Passing the key re-places the handle on the first row, so the backward read below starts
    // just before it.
    if (!table_.reget(positionOf(0), before, key_)) return false;
    std::vector<Record> earlier;
    // For example, count 10 with 7 rows gives missing 3, so at most 3 earlier records are read and
    // toppedUp_ becomes the number actually found.
    const bool ok = readOn(false, missing, &earlier);
    toppedUp_ = static_cast<int>(earlier.size());
    rows_.insert(rows_.begin(), std::make_move_iterator(earlier.rbegin()),
                 std::make_move_iterator(earlier.rend()));
    return ok;
}

bool KeyedView::fromValue(const Record& value, int count) {
    toppedUp_ = 0;
    // A value outside the range stands for the range's nearer end.
    const int side = againstRange(value);
    if (side < 0) return first(count);
    if (side > 0) return last(count);
    if (!table_.positionAtKeyValue(key_, value)) return false;
    if (!fillFrom(true, count)) return false;
    // Without topUp, a value near the end would leave a page with only a few rows instead of a
    // full last page.
    return topUp(count);
}

bool KeyedView::from(const std::string& position, const Record& value, int count) {
    toppedUp_ = 0;
    if (position.empty()) return fromValue(value, count);
    // The record may have left the range since (another copy changed it).
    Record stored = table_.newRecord();
    // Only checked with a range: without one, a moved record is still somewhere in the order.
    if (range_ && (!table_.reget(position, stored) || againstRange(stored) != 0)) {
        return fromValue(value, count);
    }
    // reset fails when the record at `position` is gone; its old value still marks where the page
    // should start.
    if (!table_.reset(key_, position)) return fromValue(value, count);
    if (!fillFrom(true, count)) return false;
    return topUp(count);
}

bool KeyedView::refresh(int count) {
    if (rows_.empty()) return first(count);
    // Copied because from() clears rows_, which would leave a reference to the front row dangling.
    const Record top = rows_.front();
    return from(TableHandle::positionOf(top), top, count);
}

bool KeyedView::scroll(int rows, int* moved) {
    *moved = 0;
    if (rows_.empty() || rows == 0) return true;
    const bool forward = rows > 0;
    const std::size_t length = rows_.size();
    const Record& edge = forward ? rows_.back() : rows_.front();
    Record at = table_.newRecord();
    // The edge row may have been deleted meanwhile, or moved out of the
    // range: read on from its value as last seen.
    const bool there = table_.reget(TableHandle::positionOf(edge), at, key_);
    // When the edge row cannot be re-placed, positioning at its old value may read that row, or
    // rows already on the page, a second time; the erase_if below drops them.
    if ((!there || againstRange(at) != 0) && !table_.positionAtKeyValue(key_, edge)) {
        return false;
    }
    std::vector<Record> more;
    const bool ok = readOn(forward, std::abs(rows), &more);
    std::erase_if(more, [&](const Record& r) { return rowOf(TableHandle::positionOf(r)) >= 0; });
    *moved = static_cast<int>(more.size());
    if (forward) {
        rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
        // For example, with length 10 and 3 new rows the page grows to 13, and the first 3 are
        // dropped.
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(rows_.size() - length));
    } else {
        rows_.insert(rows_.begin(), std::make_move_iterator(more.rbegin()),
                     std::make_move_iterator(more.rend()));
        // The page grew at the front, so cutting it back to its old length drops rows from the
        // end; the fill record is never used because the size can only shrink here.
        rows_.resize(length, table_.newRecord());
    }
    return ok;
}

KeyedView::Ends KeyedView::ends(Record* low, Record* high) {
    const auto read = [&](bool end, Record* r) {
        if (!positionAtEdge(end)) return Ends::Failed;
        // From the start edge the first record lies ahead; from the end edge it lies behind.
        if (!(end ? table_.previous(*r) : table_.next(*r))) {
            return table_.store().error().code == err::kRecordNotAvailable ? Ends::None
                                                                           : Ends::Failed;
        }
        // A record outside the range means the range holds no records.
        return againstRange(*r) == 0 ? Ends::Found : Ends::None;
    };
    const Ends first = read(false, low);
    // The high end is read only once the low end has been found.
    return first == Ends::Found ? read(true, high) : first;
}

KeyedView::Measure KeyedView::measure(const Record& low, const Record& high) const {
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    for (const std::uint16_t field : key.components) {
        Measure m{field, 0, {}};
        if (isText(low, field)) {
            // Texts are measured after what both ends have in common.
            std::string a = low.rawText(field);
            std::string b = high.rawText(field);
            if (key.ignoresCase()) {
                for (char& c : a) c = upper(c);
                for (char& c : b) c = upper(c);
            }
            while (m.skip < a.size() && m.skip < b.size() && a[m.skip] == b[m.skip]) ++m.skip;
            m.prefix = a.substr(0, m.skip);
        }
        m.low = orderValue(low, field, key.ignoresCase(), m.skip);
        m.high = orderValue(high, field, key.ignoresCase(), m.skip);
        // A component that is equal at both ends cannot spread records over the steps, so the next
        // one is tried.
        if (m.low != m.high) return m;
    }
    // All components are equal at both ends; callers then see low == high and treat every record
    // as step 0.
    return {key.components.front(), 0, {}};
}

int KeyedView::stepOf(std::size_t row) {
    if (row >= rows_.size()) return 0;
    Record low = table_.newRecord();
    Record high = table_.newRecord();
    if (ends(&low, &high) != Ends::Found) return 0;
    const bool ignoreCase = table_.layout().keys.at(static_cast<std::size_t>(key_)).ignoresCase();
    const Measure m = measure(low, high);
    const double lo = m.low;
    const double hi = m.high;
    if (hi <= lo) return 0;
    const double v = orderValue(rows_[row], m.field, ignoreCase, m.skip);
    // Linear placement: with lo 10, hi 30 and v 20, (20-10)/(30-10)·100 gives step 50.
    return std::clamp(static_cast<int>(std::lround((v - lo) / (hi - lo) * kScrollSteps)), 0,
                      kScrollSteps);
}

bool KeyedView::toStep(int step, int count) {
    if (step <= 0) return first(count);
    if (step >= kScrollSteps) return last(count);
    Record low = table_.newRecord();
    Record high = table_.newRecord();
    switch (ends(&low, &high)) {
        case Ends::Found:
            break;
        case Ends::None:
            return first(count);
        case Ends::Failed:
            return false;
    }
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    const Measure m = measure(low, high);
    const int field = m.field;
    const double lo = m.low;
    const double hi = m.high;
    // The fields before the measured one are equal at both ends; those
    // after it start from their lowest value.
    Record target = low;
    bool after = false;
    for (const std::uint16_t component : key.components) {
        if (after) {
            if (isText(target, component))
                target.setText(component, "");
            else
                target.setNumber(component, 0);
        }
        if (component == field) after = true;
    }
    // For example, step 25 with lo 10 and hi 30 targets 15; for texts, the shared prefix is put
    // back in front.
    setOrderValue(target, field, lo + (hi - lo) * step / kScrollSteps, m.prefix);
    return fromValue(target, count);
}

std::optional<int> nextRowBeginningWith(const std::vector<Record>& rows, int field, char c,
                                        int highlighted,
                                        const std::function<bool(int* moved)>& scrollOne) {
    const char wanted = upper(c);
    const auto begins = [&](const Record& r) {
        const std::string text = isText(r, field) ? r.text(field) : std::to_string(r.number(field));
        return !text.empty() && upper(text.front()) == wanted;
    };
    const int size = static_cast<int>(rows.size());
    // Only a highlighted row that already begins with `c` lets the answer step to the next row;
    // anything else reads the page from `c`'s value.
    if (highlighted >= 0 && highlighted < size && begins(rows[highlighted])) {
        if (highlighted + 1 < size && begins(rows[highlighted + 1])) return highlighted + 1;
        if (highlighted + 1 == size) {
            int moved = 0;
            if (!scrollOne(&moved)) return -1;
            // `rows` refers to the page that scroll just moved, so its last row is the one just
            // read; `size` is still right because scroll keeps the page length.
            if (moved == 1 && begins(rows.back())) return size - 1;
        }
    }
    return std::nullopt;
}

int KeyedView::locate(char c, int highlighted, int count) {
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    const int field = key.components.front();
    const std::optional<int> next = nextRowBeginningWith(
        rows_, field, c, highlighted, [this](int* moved) { return scroll(1, moved); });
    if (next) return *next;
    Record value = table_.newRecord();
    if (isText(value, field)) {
        value.setText(field, std::string(1, c));
    } else {
        // A number field takes the digit's value, and any other character gives 0.
        value.setNumber(field, std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0);
    }
    if (!fromValue(value, count)) return -1;
    // toppedUp_ counts the rows put before the record asked for, so it is the index of the first
    // row at or after `c`'s value; for example, 4 earlier rows put on a page of 10 give row 4.
    return rows_.empty() ? 0 : std::min(toppedUp_, static_cast<int>(rows_.size()) - 1);
}

}  // namespace chronoly
