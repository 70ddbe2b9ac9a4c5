/*
 * Gives every list source the page lookups by stored position and a refresh that rereads from the
 * first row; KeyedSource hands locating to its view.
 */
#include "lists/list_source.h"

namespace chronoly {

std::string ListSource::positionOf(std::size_t row) const {
    return TableHandle::positionOf(rows().at(row));
}

int ListSource::rowOf(const std::string& position) const {
    const std::vector<Record>& page = rows();
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (TableHandle::positionOf(page[i]) == position) return static_cast<int>(i);
    }
    return -1;
}

bool ListSource::refresh(int count) {
    if (empty()) return first(count);
    // Copied because the read in from() replaces the page and would leave a reference to its front
    // row dangling.
    const Record top = rows().front();
    return from(positionOf(0), top, count);
}

int KeyedSource::locate(char c, int highlighted, int count) {
    return view_.locate(c, highlighted, count);
}

}  // namespace chronoly
