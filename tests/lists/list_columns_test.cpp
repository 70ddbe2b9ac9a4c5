/*
 * Checks that column widths become comma-separated ini text and parse back, that text with a wrong
 * count, a non-number, a negative or an empty width gives no layout, and that a field is shown
 * through its picture.
 */
#include "lists/list_columns.h"

#include <gtest/gtest.h>

#include "store/layout/tables.h"

namespace chronoly {
namespace {

TEST(ColumnLayout, WidthsGoToTheIniAndComeBack) {
    EXPECT_EQ(columnLayoutText({24, 60, 300}), "24,60,300");
    // The second argument is the number of widths required, so "24,60" and "24,60,300,4" are both
    // rejected below.
    EXPECT_EQ(parseColumnLayout("24,60,300", 3), (std::vector<int>{24, 60, 300}));
    // Anything else is ignored and the list keeps its own widths.
    for (const char* bad : {"", "24,60", "24,60,300,4", "24,x,300", "24,-1,300", "24,,300"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parseColumnLayout(bad, 3), std::nullopt);
    }
}

TEST(FieldText, ShowsAFieldInItsPicture) {
    Record item(todoTable());
    item.setNumber(tdo::Priority, 7);
    item.setText(tdo::Todo, "Call the bank");
    // The "@n2" picture gives the number two characters, so 7 comes out right-aligned as " 7".
    EXPECT_EQ(fieldText(item, tdo::Priority, "@n2"), " 7");
    EXPECT_EQ(fieldText(item, tdo::Todo, "@s40"), "Call the bank");
}

}  // namespace
}  // namespace chronoly
