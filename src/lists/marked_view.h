#pragma once
// The marked records of a table (the tasks a search selected) as a list's
// source, in the order of one of its keys. Marks are few next to the table
// as a rule, and may sit anywhere in it: reading through the key and asking
// of each record whether it is marked would read the whole table to fill
// one page. So while the marks are at most `mostWalked`, every read walks
// them instead, fetches each marked record by its number and orders them as
// the key does; a mark whose record is gone is passed over. With more marks
// than that the records are read through the key with the mark as the
// filter, where a page soon fills.
//
// Every read asks for the marks afresh, so marks set or cleared meanwhile
// (by another copy too) show on the next read. The page behaves as a
// KeyedView's with that filter would: the same rows in the same order, the
// same paging, locating and scroll position (the record's place in the
// whole key's range).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lists/list_source.h"

namespace chronoly {

// The numbers of the marked records, when there are at most `most`; none
// when there are more.
using MarkWalk = std::function<std::optional<std::vector<std::uint32_t>>(std::size_t most)>;

// Whether a record is marked, and the walk over the marked ones.
struct Marks {
    RecordFilter marked;
    MarkWalk walk;
    explicit operator bool() const { return marked && walk; }
};

// About what a page read through the key costs with marks this dense; past
// it the key is read instead.
inline constexpr std::size_t kMostWalkedMarks = 2000;

class MarkedView final : public ListSource {
public:
    // REQUIRES: `table` is open while the view reads, and outlives it.
    MarkedView(Table& table, int key, Marks marks, std::size_t mostWalked = kMostWalkedMarks);

    const std::vector<Record>& rows() const override { return rows_; }
    bool first(int count) override;
    bool last(int count) override;
    bool from(const std::string& position, const Record& value, int count) override;
    bool scroll(int rows, int* moved) override;
    int stepOf(std::size_t row) override;
    bool toStep(int step, int count) override;
    int locate(char c, int highlighted, int count) override;

    // How the last read went: by walking the marks, or through the key.
    bool walked() const { return walked_; }

private:
    struct Marked {
        std::string order;  // the record's place in the key's order
        Record record;
    };
    enum class Walk { Walked, TooMany, Failed };
    // Reads the marked records in key order, or finds them too many.
    Walk walk();
    std::string orderOf(const Record& record) const;
    // The first marked record not below `order`.
    std::size_t lowerBound(const std::string& order) const;
    // The page of `count` from the marked record `start`; when fewer
    // follow, it ends with the last one instead.
    void pageAt(std::size_t start, int count);
    // After a read through the key: its page is the page.
    bool scanned(bool ok);
    // Before a read through the key that goes on from the page: the key's
    // view holds the same page.
    bool scanFromPage();

    Table& table_;
    int key_;
    Marks marks_;
    std::size_t mostWalked_;
    KeyedView scan_;   // the marked records through the key
    KeyedView scale_;  // all records: the key's range, for the scroll bar
    std::vector<Marked> marked_;
    std::vector<Record> rows_;
    bool walked_ = false;
    bool scanHoldsPage_ = false;
};

}  // namespace chronoly
