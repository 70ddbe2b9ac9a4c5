#include "lists/keyed_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "store/file/status.h"

namespace chronoly {

namespace {

// Bytes of a text that count towards its place in the order: enough to
// tell apart values a scroll bar of 100 steps can show.
constexpr std::size_t kMeasuredBytes = 6;

bool isText(const Record& r, int field) { return r.layout().fields.at(field).isText(); }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

double orderValue(const Record& record, int field, bool ignoreCase, std::size_t skip) {
    if (!isText(record, field)) return static_cast<double>(record.number(field));
    const std::string text = record.rawText(field);
    double value = 0;
    double scale = 1.0 / 256;
    for (std::size_t i = skip; i < skip + kMeasuredBytes; ++i, scale /= 256) {
        char c = i < text.size() ? text[i] : ' ';
        if (ignoreCase) c = upper(c);
        value += static_cast<unsigned char>(c) * scale;
    }
    return value;
}

void setOrderValue(Record& record, int field, double value, std::string_view prefix) {
    if (!isText(record, field)) {
        record.setNumber(field, std::llround(value));
        return;
    }
    std::string text(prefix);
    for (std::size_t i = 0; i < kMeasuredBytes; ++i) {
        value *= 256;
        const int byte = std::clamp(static_cast<int>(std::floor(value)), 0, 255);
        text.push_back(static_cast<char>(byte));
        value -= byte;
    }
    record.setText(field, text);
}

KeyedView::KeyedView(Table& table, int key, RecordFilter filter)
    : table_(table), key_(key), filter_(std::move(filter)) {}

void KeyedView::setOrder(int key, RecordFilter filter) {
    key_ = key;
    filter_ = std::move(filter);
    rows_.clear();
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
        if (!ok) return table_.store().error().code == err::kRecordNotAvailable;
        if (!keeps(r)) continue;
        out->push_back(std::move(r));
        ++read;
    }
    return true;
}

bool KeyedView::fillFrom(bool forward, int count) {
    rows_.clear();
    const bool ok = readOn(forward, count, &rows_);
    if (!forward) std::reverse(rows_.begin(), rows_.end());
    return ok;
}

bool KeyedView::first(int count) {
    toppedUp_ = 0;
    if (!table_.positionByKey(key_)) return false;
    return fillFrom(true, count);
}

bool KeyedView::last(int count) {
    toppedUp_ = 0;
    if (!table_.positionByKey(key_)) return false;
    return fillFrom(false, count);
}

bool KeyedView::topUp(int count) {
    toppedUp_ = 0;
    const int missing = count - static_cast<int>(rows_.size());
    if (missing <= 0) return true;
    if (rows_.empty()) {
        // Nothing from there on: the last page, on its last record.
        const bool ok = last(count);
        toppedUp_ = std::max(0, static_cast<int>(rows_.size()) - 1);
        return ok;
    }
    Record before = table_.newRecord();
    if (!table_.reget(positionOf(0), before, key_)) return false;
    std::vector<Record> earlier;
    const bool ok = readOn(false, missing, &earlier);
    toppedUp_ = static_cast<int>(earlier.size());
    rows_.insert(rows_.begin(), std::make_move_iterator(earlier.rbegin()),
                 std::make_move_iterator(earlier.rend()));
    return ok;
}

bool KeyedView::fromValue(const Record& value, int count) {
    toppedUp_ = 0;
    if (!table_.positionAtKeyValue(key_, value)) return false;
    if (!fillFrom(true, count)) return false;
    return topUp(count);
}

bool KeyedView::from(const std::string& position, const Record& value, int count) {
    toppedUp_ = 0;
    if (position.empty() || !table_.reset(key_, position)) return fromValue(value, count);
    if (!fillFrom(true, count)) return false;
    return topUp(count);
}

bool KeyedView::refresh(int count) {
    if (rows_.empty()) return first(count);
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
    // The edge row may have been deleted meanwhile: read on from its value.
    if (!table_.reget(TableHandle::positionOf(edge), at, key_) &&
        !table_.positionAtKeyValue(key_, edge)) {
        return false;
    }
    std::vector<Record> more;
    const bool ok = readOn(forward, std::abs(rows), &more);
    std::erase_if(more, [&](const Record& r) { return rowOf(TableHandle::positionOf(r)) >= 0; });
    *moved = static_cast<int>(more.size());
    if (forward) {
        rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(rows_.size() - length));
    } else {
        rows_.insert(rows_.begin(), std::make_move_iterator(more.rbegin()),
                     std::make_move_iterator(more.rend()));
        rows_.resize(length, table_.newRecord());
    }
    return ok;
}

bool KeyedView::ends(Record* low, Record* high) {
    return table_.positionByKey(key_) && table_.next(*low) && table_.positionByKey(key_) &&
           table_.previous(*high);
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
        if (m.low != m.high) return m;
    }
    return {key.components.front(), 0, {}};
}

int KeyedView::stepOf(std::size_t row) {
    if (row >= rows_.size()) return 0;
    Record low = table_.newRecord();
    Record high = table_.newRecord();
    if (!ends(&low, &high)) return 0;
    const bool ignoreCase = table_.layout().keys.at(static_cast<std::size_t>(key_)).ignoresCase();
    const Measure m = measure(low, high);
    const double lo = m.low;
    const double hi = m.high;
    if (hi <= lo) return 0;
    const double v = orderValue(rows_[row], m.field, ignoreCase, m.skip);
    return std::clamp(static_cast<int>(std::lround((v - lo) / (hi - lo) * kScrollSteps)), 0,
                      kScrollSteps);
}

bool KeyedView::toStep(int step, int count) {
    if (step <= 0) return first(count);
    if (step >= kScrollSteps) return last(count);
    Record low = table_.newRecord();
    Record high = table_.newRecord();
    if (!ends(&low, &high)) {
        if (table_.store().error().code == err::kRecordNotAvailable) return first(count);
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
    setOrderValue(target, field, lo + (hi - lo) * step / kScrollSteps, m.prefix);
    return fromValue(target, count);
}

int KeyedView::locate(char c, int highlighted, int count) {
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    const int field = key.components.front();
    const char wanted = upper(c);
    const auto begins = [&](const Record& r) {
        const std::string text = isText(r, field) ? r.text(field) : std::to_string(r.number(field));
        return !text.empty() && upper(text.front()) == wanted;
    };
    const int size = static_cast<int>(rows_.size());
    if (highlighted >= 0 && highlighted < size && begins(rows_[highlighted])) {
        if (highlighted + 1 < size && begins(rows_[highlighted + 1])) return highlighted + 1;
        if (highlighted + 1 == size) {
            int moved = 0;
            if (!scroll(1, &moved)) return -1;
            if (moved == 1 && begins(rows_.back())) return size - 1;
        }
    }
    Record value = table_.newRecord();
    if (isText(value, field)) {
        value.setText(field, std::string(1, c));
    } else {
        value.setNumber(field, std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0);
    }
    if (!fromValue(value, count)) return -1;
    return rows_.empty() ? -1 : std::min(toppedUp_, static_cast<int>(rows_.size()) - 1);
}

}  // namespace chronoly
