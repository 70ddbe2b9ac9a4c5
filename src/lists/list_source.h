#pragma once
// What a list window reads its page through: a page of records in some
// order, read from its start or end, from a record, moved on past either
// edge, placed on the scroll bar's 100 steps, and located by a typed
// character. A KeyedView is one such source; MarkedView (the marked records
// of a table) another. Each read answers false when it failed for another
// reason than the end of the table (the store's error tells which).

#include <string>
#include <vector>

#include "lists/keyed_view.h"
#include "store/layout/record.h"

namespace chronoly {

class ListSource {
public:
    virtual ~ListSource() = default;

    // The records of the page, in order.
    virtual const std::vector<Record>& rows() const = 0;
    bool empty() const { return rows().empty(); }
    // Where a row's record is stored (its position text).
    std::string positionOf(std::size_t row) const;
    // The row of the record stored at `position`, or -1.
    int rowOf(const std::string& position) const;

    // As KeyedView's reads of the same names, except that locate answers
    // row 0 for an empty list and -1 only when a read failed.
    virtual bool first(int count) = 0;
    virtual bool last(int count) = 0;
    virtual bool from(const std::string& position, const Record& value, int count) = 0;
    // The same page read again from its first row; the first page when
    // the list is empty.
    virtual bool refresh(int count);
    virtual bool scroll(int rows, int* moved) = 0;
    virtual int stepOf(std::size_t row) = 0;
    virtual bool toStep(int step, int count) = 0;
    virtual int locate(char c, int highlighted, int count) = 0;
};

// A KeyedView read as a list's source.
class KeyedSource final : public ListSource {
public:
    explicit KeyedSource(KeyedView& view) : view_(view) {}

    const std::vector<Record>& rows() const override { return view_.rows(); }
    bool first(int count) override { return view_.first(count); }
    bool last(int count) override { return view_.last(count); }
    bool from(const std::string& position, const Record& value, int count) override {
        return view_.from(position, value, count);
    }
    bool scroll(int rows, int* moved) override { return view_.scroll(rows, moved); }
    int stepOf(std::size_t row) override { return view_.stepOf(row); }
    bool toStep(int step, int count) override { return view_.toStep(step, count); }
    int locate(char c, int highlighted, int count) override;

private:
    KeyedView& view_;
};

}  // namespace chronoly
