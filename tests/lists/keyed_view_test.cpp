#include "lists/keyed_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lists/menu_text.h"
#include "support/todo_store.h"

namespace chronoly {
namespace {

using testing_support::ToDoStore;

std::vector<std::string> texts(const KeyedView& view) {
    std::vector<std::string> out;
    for (const Record& r : view.rows()) out.push_back(r.text(tdo::Todo));
    return out;
}

// "A00" .. "A59" (or another letter), in the "&To Do" order.
void addNumbered(ToDoStore& s, char letter, int count) {
    for (int i = 0; i < count; ++i) {
        s.add(std::string(1, letter) + (i < 10 ? "0" : "") + std::to_string(i));
    }
}

TEST(KeyedView, ReadsAPageAtATimeAndReadsOnPastIt) {
    ToDoStore s;
    addNumbered(s, 'A', 30);
    KeyedView view(s.todo(), {tdo::KeyTodo});
    ASSERT_TRUE(view.first(5));
    EXPECT_EQ(texts(view), (std::vector<std::string>{"A00", "A01", "A02", "A03", "A04"}));

    int moved = 0;
    ASSERT_TRUE(view.scroll(5, &moved));
    EXPECT_EQ(moved, 5);
    EXPECT_EQ(texts(view).front(), "A05");
    ASSERT_TRUE(view.scroll(-2, &moved));
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(texts(view).front(), "A03");
    // Past the end the page stops at the last record, keeping its length.
    ASSERT_TRUE(view.scroll(100, &moved));
    EXPECT_EQ(moved, 22);
    EXPECT_EQ(texts(view), (std::vector<std::string>{"A25", "A26", "A27", "A28", "A29"}));

    ASSERT_TRUE(view.last(3));
    EXPECT_EQ(texts(view), (std::vector<std::string>{"A27", "A28", "A29"}));
}

TEST(KeyedView, AFilterKeepsOnlyItsRecordsAndAnEmptyTableGivesAnEmptyPage) {
    ToDoStore s;
    KeyedView view(s.todo(), {tdo::KeyTodo});
    ASSERT_TRUE(view.first(10));
    EXPECT_TRUE(view.empty());
    EXPECT_EQ(view.stepOf(0), 0);

    addNumbered(s, 'A', 20);
    view.setOrder({tdo::KeyTodo, [](const Record& r) { return r.text(tdo::Todo).back() == '7'; }});
    ASSERT_TRUE(view.first(10));
    EXPECT_EQ(texts(view), (std::vector<std::string>{"A07", "A17"}));
}

TEST(KeyedView, APageFromAPositionStartsAtThatRecordOrEndsWithTheLast) {
    ToDoStore s;
    std::vector<std::string> positions;
    for (int i = 0; i < 10; ++i) positions.push_back(s.add("B" + std::to_string(i)));
    KeyedView view(s.todo(), {tdo::KeyTodo});
    Record b3 = s.todo().newRecord();
    ASSERT_TRUE(s.todo().reget(positions[3], b3));
    ASSERT_TRUE(view.from(positions[3], b3, 4));
    EXPECT_EQ(texts(view), (std::vector<std::string>{"B3", "B4", "B5", "B6"}));
    EXPECT_EQ(view.rowOf(positions[3]), 0);

    Record b8 = s.todo().newRecord();
    ASSERT_TRUE(s.todo().reget(positions[8], b8));
    ASSERT_TRUE(view.from(positions[8], b8, 4));
    EXPECT_EQ(texts(view), (std::vector<std::string>{"B6", "B7", "B8", "B9"}));
    EXPECT_EQ(view.rowOf(positions[8]), 2);
}

TEST(KeyedView, ATypedCharacterLocatesOnTheKeysFirstField) {
    ToDoStore s;
    for (const char* text : {"apple", "Avocado", "banana", "Blueberry", "cherry", "date"})
        s.add(text);
    KeyedView view(s.todo(), {tdo::KeyTodo});
    ASSERT_TRUE(view.first(3));
    struct Case {
        char typed;
        int highlighted;
        std::string expected;
    };
    // Each case starts from the page the one before left.
    const Case cases[] = {
        {'b', 0, "banana"},     // read from "B" on, in any letter case
        {'B', 0, "Blueberry"},  // the next row begins with it too
        {'b', 1, "banana"},     // the next does not: read from "B" again
        {'d', 0, "date"},       // near the end: the page ends with the last
        {'z', 0, "date"},       // nothing from "Z" on: the last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.typed));
        const int row = view.locate(c.typed, c.highlighted, 3);
        ASSERT_GE(row, 0);
        EXPECT_EQ(view.rows()[static_cast<std::size_t>(row)].text(tdo::Todo), c.expected);
    }
}

TEST(KeyedView, TheScrollPositionIsTheRecordsPlaceInTheKeysRange) {
    ToDoStore s;
    for (int p = 1; p <= 10; ++p) s.add("Item", p);
    KeyedView view(s.todo(), {tdo::KeyPriority});
    ASSERT_TRUE(view.first(10));
    EXPECT_EQ(view.stepOf(0), 0);
    EXPECT_EQ(view.stepOf(9), 100);
    EXPECT_EQ(view.stepOf(3), 33);  // priority 4 of 1..10

    // Dragging to a step reads the page from the value at that place.
    ASSERT_TRUE(view.toStep(50, 2));
    EXPECT_EQ(view.rows().front().number(tdo::Priority), 6);
    ASSERT_TRUE(view.toStep(100, 2));
    EXPECT_EQ(view.rows().back().number(tdo::Priority), 10);

    // With every first field equal, the next field that differs measures.
    ToDoStore t;
    addNumbered(t, 'A', 10);
    KeyedView done(t.todo(), {tdo::KeyDone});
    ASSERT_TRUE(done.first(10));
    EXPECT_EQ(done.stepOf(0), 0);
    EXPECT_EQ(done.stepOf(9), 100);

    // Texts are measured after what the first and last share ("Item 1").
    ToDoStore u;
    for (int i = 0; i <= 200; ++i) u.add("Item " + std::to_string(1000 + i));
    KeyedView items(u.todo(), {tdo::KeyTodo});
    ASSERT_TRUE(items.first(3));
    EXPECT_EQ(items.stepOf(0), 0);
    ASSERT_TRUE(items.toStep(50, 3));
    const std::string middle = items.rows().front().text(tdo::Todo);
    EXPECT_GE(middle, "Item 1090");
    EXPECT_LE(middle, "Item 1110");
    EXPECT_NEAR(items.stepOf(0), 50, 5);
}

// Priority 4 "A0".."A4", priority 5 "B00".."B19", priority 6 "C0".."C4";
// gives the positions of the B items.
std::vector<std::string> addThreePriorities(ToDoStore& s) {
    std::vector<std::string> b;
    for (int i = 0; i < 5; ++i) s.add("A" + std::to_string(i), 4);
    for (int i = 0; i < 20; ++i) b.push_back(s.add((i < 10 ? "B0" : "B") + std::to_string(i), 5));
    for (int i = 0; i < 5; ++i) s.add("C" + std::to_string(i), 6);
    return b;
}

ViewOrder priorityRange(int priority, RecordFilter filter = {}) {
    Record range(todoTable());
    range.setNumber(tdo::Priority, priority);
    return {tdo::KeyPriority, std::move(filter), std::move(range)};
}

TEST(KeyedView, ARangeKeepsEveryReadWithinOneValueOfTheFirstField) {
    ToDoStore s;
    addThreePriorities(s);
    KeyedView view(s.todo(), priorityRange(5));
    using Rows = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<bool(KeyedView&)> read;
        Rows rows;
    };
    const auto scrollBy = [](int rows) {
        return [rows](KeyedView& v) {
            int moved = 0;
            return v.first(3) && v.scroll(rows, &moved);
        };
    };
    const auto locate = [](char c) {
        return [c](KeyedView& v) { return v.first(3) && v.locate(c, 0, 3) >= 0; };
    };
    const auto fromPriority = [](int priority) {
        return [priority](KeyedView& v) {
            Record value(todoTable());
            value.setNumber(tdo::Priority, priority);
            return v.fromValue(value, 3);
        };
    };
    const Case cases[] = {
        {"first page", [](KeyedView& v) { return v.first(3); }, {"B00", "B01", "B02"}},
        {"last page", [](KeyedView& v) { return v.last(3); }, {"B17", "B18", "B19"}},
        {"scrolled past the end", scrollBy(100), {"B17", "B18", "B19"}},
        {"scrolled before the start", scrollBy(-100), {"B00", "B01", "B02"}},
        {"a value below the range", fromPriority(1), {"B00", "B01", "B02"}},
        {"a value above the range", fromPriority(9), {"B17", "B18", "B19"}},
        {"typed below the range", locate('1'), {"B00", "B01", "B02"}},
        {"typed above the range", locate('9'), {"B17", "B18", "B19"}},
        {"the scroll bar at its end",
         [](KeyedView& v) { return v.toStep(100, 3); },
         {"B17", "B18", "B19"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.read(view));
        EXPECT_EQ(texts(view), c.rows);
    }

    // The scroll bar spans the range alone: its first and last records are
    // its ends, and its middle lies among them.
    ASSERT_TRUE(view.first(3));
    EXPECT_EQ(view.stepOf(0), 0);
    ASSERT_TRUE(view.last(3));
    EXPECT_EQ(view.stepOf(2), 100);
    ASSERT_TRUE(view.toStep(50, 3));
    EXPECT_EQ(view.rows().front().number(tdo::Priority), 5);
    EXPECT_GE(texts(view).front(), "B05");
    EXPECT_LE(texts(view).front(), "B14");

    // The filter still applies within the range.
    view.setOrder(
        priorityRange(5, [](const Record& r) { return r.text(tdo::Todo).back() == '7'; }));
    ASSERT_TRUE(view.first(10));
    EXPECT_EQ(texts(view), (Rows{"B07", "B17"}));

    // A value without records gives an empty list wherever it is read.
    view.setOrder(priorityRange(7));
    ASSERT_TRUE(view.first(3));
    EXPECT_TRUE(view.empty());
    ASSERT_TRUE(view.toStep(50, 3));
    EXPECT_TRUE(view.empty());
    ASSERT_TRUE(view.last(3));
    EXPECT_TRUE(view.empty());
}

TEST(KeyedView, ARecordThatLeftTheRangeIsReadOnFromWhereItWas) {
    ToDoStore s;
    const std::vector<std::string> b = addThreePriorities(s);
    KeyedView view(s.todo(), priorityRange(5));
    ASSERT_TRUE(view.first(3));
    // Another copy moves the page's last row and a later one elsewhere.
    for (const std::size_t moved : {2u, 10u}) {
        Record r = s.todo().newRecord();
        ASSERT_TRUE(s.todo().reget(b[moved], r));
        r.setNumber(tdo::Priority, moved == 2 ? 6 : 4);
        ASSERT_TRUE(s.todo().put(r));
    }
    int moved = 0;
    ASSERT_TRUE(view.scroll(2, &moved));
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(texts(view), (std::vector<std::string>{"B02", "B03", "B04"}));

    // Rebuilt on the record that left: from where it stood, as last seen.
    const Record b10 = [&] {
        Record r = s.todo().newRecord();
        s.todo().reget(b[10], r);
        r.setNumber(tdo::Priority, 5);
        return r;
    }();
    ASSERT_TRUE(view.from(b[10], b10, 3));
    EXPECT_EQ(texts(view), (std::vector<std::string>{"B11", "B12", "B13"}));
}

TEST(KeyedView, AReadFailureIsToldApartFromTheEnd) {
    ToDoStore s;
    addNumbered(s, 'A', 5);
    KeyedView view(s.todo(), {tdo::KeyTodo});
    s.todo().close();
    EXPECT_FALSE(view.first(5));
    EXPECT_NE(s.store.error().code, 0);
}

TEST(MenuText, ItemsSeparatorsUnavailableAndMarkedChoices) {
    const std::vector<MenuTextItem> items = parseMenuText("&Add|~&Change|-|-No Zoom|+50%|Cancel");
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0], (MenuTextItem{"&Add", false, true, false, false}));
    EXPECT_EQ(items[1], (MenuTextItem{"&Change", false, false, false, false}));
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3], (MenuTextItem{"No Zoom", false, true, true, false}));
    EXPECT_EQ(items[4], (MenuTextItem{"50%", false, true, true, true}));
    EXPECT_EQ(menuChoiceIndex(items, "Cancel"), 4);
    EXPECT_EQ(menuChoiceIndex(items, "Missing"), -1);
}

}  // namespace
}  // namespace chronoly
