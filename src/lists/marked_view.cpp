#include "lists/marked_view.h"

#include <algorithm>
#include <cstdlib>

#include "store/file/entry_keys.h"
#include "store/file/key_encoding.h"
#include "store/file/status.h"

namespace chronoly {

MarkedView::MarkedView(Table& table, int key, Marks marks, std::size_t mostWalked)
    : table_(table),
      key_(key),
      marks_(std::move(marks)),
      mostWalked_(mostWalked),
      scan_(table, ViewOrder{key, marks_.marked}),
      scale_(table, ViewOrder{key}) {}

std::string MarkedView::orderOf(const Record& record) const {
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    std::string order = encodeKeyValue(key, record);
    // Equal values stand in the order of their record numbers.
    if (key.allowsDuplicates())
        order += bigEndian32(record.origin() ? record.origin()->recordNumber : 0);
    return order;
}

std::size_t MarkedView::lowerBound(const std::string& order) const {
    const auto at = std::partition_point(marked_.begin(), marked_.end(),
                                         [&](const Marked& m) { return m.order < order; });
    return static_cast<std::size_t>(at - marked_.begin());
}

MarkedView::Walk MarkedView::walk() {
    marked_.clear();
    const std::optional<std::vector<std::uint32_t>> numbers = marks_.walk(mostWalked_);
    walked_ = numbers.has_value();
    if (!walked_) return Walk::TooMany;
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    marked_.reserve(numbers->size());
    for (const std::uint32_t number : *numbers) {
        Record record = table_.newRecord();
        if (!table_.reget(TableHandle::positionOf(number), record)) {
            // The mark of a record deleted since names nothing.
            if (table_.store().error().code == err::kRecordNotFound) continue;
            return Walk::Failed;
        }
        // Records the key leaves out are not listed in its order either.
        if (key.omitsEmpty() && keyComponentsEmpty(key, record)) continue;
        std::string order = orderOf(record);
        marked_.push_back({std::move(order), std::move(record)});
    }
    std::sort(marked_.begin(), marked_.end(),
              [](const Marked& a, const Marked& b) { return a.order < b.order; });
    scanHoldsPage_ = false;
    return Walk::Walked;
}

void MarkedView::pageAt(std::size_t start, int count) {
    const std::size_t size = marked_.size();
    const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
    const std::size_t end = std::min(std::min(start, size) + want, size);
    const std::size_t begin = end > want ? end - want : 0;
    rows_.clear();
    for (std::size_t i = begin; i < end; ++i) rows_.push_back(marked_[i].record);
}

bool MarkedView::scanned(bool ok) {
    rows_ = scan_.rows();
    scanHoldsPage_ = true;
    return ok;
}

bool MarkedView::scanFromPage() {
    if (scanHoldsPage_ || rows_.empty()) return true;
    const Record top = rows_.front();
    return scanned(scan_.from(TableHandle::positionOf(top), top, static_cast<int>(rows_.size())));
}

bool MarkedView::first(int count) {
    const Walk walked = walk();
    if (walked != Walk::Walked) return walked == Walk::TooMany && scanned(scan_.first(count));
    pageAt(0, count);
    return true;
}

bool MarkedView::last(int count) {
    const Walk walked = walk();
    if (walked != Walk::Walked) return walked == Walk::TooMany && scanned(scan_.last(count));
    pageAt(marked_.size(), count);
    return true;
}

bool MarkedView::from(const std::string& position, const Record& value, int count) {
    const Walk walked = walk();
    if (walked != Walk::Walked) {
        return walked == Walk::TooMany && scanned(scan_.from(position, value, count));
    }
    Record stored = table_.newRecord();
    if (!position.empty() && table_.reget(position, stored)) {
        // From where the record stands now, marked or not.
        pageAt(lowerBound(orderOf(stored)), count);
    } else {
        // Gone: from the first record not below its value as last seen.
        const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
        pageAt(lowerBound(encodeKeyValue(key, value)), count);
    }
    return true;
}

bool MarkedView::scroll(int rows, int* moved) {
    *moved = 0;
    if (rows_.empty() || rows == 0) return true;
    const Walk walked = walk();
    if (walked == Walk::Failed) return false;
    if (walked == Walk::TooMany) return scanFromPage() && scanned(scan_.scroll(rows, moved));

    const bool forward = rows > 0;
    const std::size_t length = rows_.size();
    const Record& edge = forward ? rows_.back() : rows_.front();
    // Reading on starts just past the edge row where it stands now, or,
    // when it is gone, from its value as last seen: `onward` is the first
    // marked record after that place.
    std::size_t onward = 0;
    Record stored = table_.newRecord();
    if (table_.reget(TableHandle::positionOf(edge), stored)) {
        const std::string order = orderOf(stored);
        onward = lowerBound(order);
        if (forward && onward < marked_.size() && marked_[onward].order == order) ++onward;
    } else {
        const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
        const std::string value = encodeKeyValue(key, edge);
        const auto before = [&](const Marked& m) {
            const int c = m.order.compare(0, value.size(), value);
            return forward ? c < 0 : c <= 0;
        };
        onward = static_cast<std::size_t>(
            std::partition_point(marked_.begin(), marked_.end(), before) - marked_.begin());
    }
    // The page keeps its length, as far as the marked records go; its rows
    // are read afresh.
    const std::size_t want = static_cast<std::size_t>(std::abs(rows));
    std::size_t begin = 0;
    if (forward) {
        const std::size_t end = std::min(onward + want, marked_.size());
        *moved = static_cast<int>(end - std::min(onward, end));
        begin = end > length ? end - length : 0;
    } else {
        begin = onward > want ? onward - want : 0;
        *moved = static_cast<int>(onward - begin);
    }
    rows_.clear();
    for (std::size_t i = begin; i < std::min(begin + length, marked_.size()); ++i) {
        rows_.push_back(marked_[i].record);
    }
    return true;
}

int MarkedView::stepOf(std::size_t row) {
    if (row >= rows_.size()) return 0;
    // The record's place in the whole key's range, as the key's view
    // measures it.
    if (!scale_.from(positionOf(row), rows_[row], 1) || scale_.empty()) return 0;
    return scale_.stepOf(0);
}

bool MarkedView::toStep(int step, int count) {
    if (step <= 0) return first(count);
    if (step >= kScrollSteps) return last(count);
    // The first record at that step of the key's range; the marked ones
    // from there on.
    if (!scale_.toStep(step, 1)) return false;
    if (scale_.empty()) return first(count);
    const Record at = scale_.rows().front();
    return from(TableHandle::positionOf(at), at, count);
}

int MarkedView::locate(char c, int highlighted, int count) {
    const KeyLayout& key = table_.layout().keys.at(static_cast<std::size_t>(key_));
    const std::optional<int> next =
        nextRowBeginningWith(rows_, key.components.front(), c, highlighted,
                             [this](int* moved) { return scroll(1, moved); });
    if (next) return *next;
    // The first record from the value `c` gives the key's first field (else
    // the last one), as the key's view finds it; the marked ones from there.
    if (scale_.locate(c, -1, 1) < 0) return -1;
    if (scale_.empty()) {
        rows_.clear();  // an empty table
        return 0;
    }
    const Record at = scale_.rows().front();
    if (!from(TableHandle::positionOf(at), at, count)) return -1;
    const std::string order = orderOf(at);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (orderOf(rows_[i]) >= order) return static_cast<int>(i);
    }
    return rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
}

}  // namespace chronoly
