#pragma once
// One page of a table's records at a time, in the order of one of its keys
// and restricted by a filter: what every list window shows. The whole table
// is never read; a page is read from a record's position onward (or
// backward), and scrolling past either end reads on from there.
//
// The scroll position is a step from 0 to 100 within the key's range: the
// value of the key's first field (or the first field whose value differs
// between the table's first and last records) placed between those two
// records' values. Going to a step sets that field to the value at the same
// place and reads the page from there.
//
// An order may be restricted to one value of its key's first field (one
// day, one category): the view then positions at the start or the end of
// that value's records and stops reading where they end, so such a list
// never reads the records of other values, and its scroll bar spans only
// the value's records.
//
// Reads go through the record store's operations, so a failure leaves the
// store's error state behind; the window reading the view shows warning 35
// naming the table when a read fails for another reason than the end.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

// True keeps the record in the list. An empty filter keeps every record.
using RecordFilter = std::function<bool(const Record&)>;

inline constexpr int kScrollSteps = 100;

// The first step of locating by a typed character, the same in every list:
// when the highlighted row of `rows` and the one after it both begin with `c`
// (in upper case) on `field`, the row after it, calling `scrollOne` to read
// one row on when the highlighted row is the page's last. -1 when that read
// failed; nothing when the page must be read from `c`'s value instead.
std::optional<int> nextRowBeginningWith(const std::vector<Record>& rows, int field, char c,
                                        int highlighted,
                                        const std::function<bool(int* moved)>& scrollOne);

// The key a view reads in, the filter it applies, and the range it keeps to.
struct ViewOrder {
    int key = 0;
    RecordFilter filter{};
    // Only the records whose value of the key's first field equals this
    // record's, compared as the key compares (in any letter case when the
    // key ignores it). The filter still applies within the range.
    std::optional<Record> range{};
};

class KeyedView {
public:
    // REQUIRES: `table` is open while the view reads, and outlives it.
    KeyedView(Table& table, ViewOrder order);

    Table& table() { return table_; }
    int key() const { return key_; }
    // A new order, filter or range; the page is emptied until the next read.
    void setOrder(ViewOrder order);

    // The records of the page, in key order.
    const std::vector<Record>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    // Where a row's record is stored (its position text).
    std::string positionOf(std::size_t row) const;
    // The row of the record stored at `position`, or -1.
    int rowOf(const std::string& position) const;

    // Each read below returns false when a read failed for another reason
    // than the end of the table (the store's error tells which); the page
    // then holds what was read before the failure.

    // The first (last) `count` records of the order.
    bool first(int count);
    bool last(int count);
    // A page starting at the first record whose key value is not below
    // `value`'s; when fewer than `count` follow, the page ends with the last
    // record instead.
    bool fromValue(const Record& value, int count);
    // A page whose first row is the record stored at `position`, or, when it
    // is gone or filtered out, the records from where it would stand.
    // `value` is that record as last seen.
    bool from(const std::string& position, const Record& value, int count);
    // The same page read again from its first row, `count` rows long; the
    // first page when the view is empty.
    bool refresh(int count);
    // Moves the page by `rows` (forward when positive) as far as the order
    // goes, keeping its length; `moved` tells how far it went.
    bool scroll(int rows, int* moved);

    // 0..100: where `row` stands in the key's range (or the view's).
    int stepOf(std::size_t row);
    // Reads the page at `step` of the key's range.
    bool toStep(int step, int count);

    // Locating by a typed character. Given the highlighted row, answers the
    // row to highlight: the next row when both it and the highlighted one
    // begin with `c` (in upper case) on the key's first field; otherwise the
    // page is read from the value `c` gives that field (a number field takes
    // its digit) and the answer is its first row (0 when the list is
    // empty, which is no failure). -1 when a read failed.
    int locate(char c, int highlighted, int count);

private:
    bool keeps(const Record& r) const { return !filter_ || filter_(r); }
    // Below (negative), within (0) or above (positive) the view's range;
    // always 0 without one.
    int againstRange(const Record& r) const;
    // Before the first record of the range (the key), or after its last.
    bool positionAtEdge(bool end);
    // Reads up to `count` kept records onward from the handle's current
    // place into `out`, forward or backward, stopping where the range
    // ends. False on a read failure.
    bool readOn(bool forward, int count, std::vector<Record>* out);
    bool fillFrom(bool forward, int count);
    // Completes a short page by reading before its first row.
    bool topUp(int count);
    // The first and last records of the range in key order: found, none
    // (the range is empty), or a read failed.
    enum class Ends { Found, None, Failed };
    Ends ends(Record* low, Record* high);
    // The key component the scroll position is measured on: the first
    // whose value differs between the ends, for a text after the bytes both
    // ends share.
    struct Measure {
        int field;
        std::size_t skip;
        std::string prefix;
        double low = 0;
        double high = 0;
    };
    Measure measure(const Record& low, const Record& high) const;

    Table& table_;
    int key_;
    RecordFilter filter_;
    std::optional<Record> range_;
    // The range's value of the key's first field, encoded as the key
    // compares it.
    std::string rangeValue_;
    std::vector<Record> rows_;
    // Rows the last read put before the record it was asked for.
    int toppedUp_ = 0;
};

// The value of field `field` as a number along the key's order: a number
// field's value, or a text's first bytes (in upper case when the key
// ignores case) as a fraction of the bytes' range, from byte `skip` on.
double orderValue(const Record& record, int field, bool ignoreCase, std::size_t skip = 0);
// Sets `field` of `record` to `prefix` followed by the bytes `orderValue`
// gives as `value`.
void setOrderValue(Record& record, int field, double value, std::string_view prefix = {});

}  // namespace chronoly
