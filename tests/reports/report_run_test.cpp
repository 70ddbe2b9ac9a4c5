/*
 * Tests report runs over a to-do store, progress percentages, report bands and definitions, and
 * the print preview's paging and zoom state. A ReportRun is built from a store and a report
 * definition, and `start` must succeed first. `tick` is then called until it returns Completed or
 * Failed, and `finish` is called afterwards. After each tick, `processed`, `percentText` and
 * `percentChanged` report progress, and `details` collects the bands printed. PreviewState is
 * tested on its own: a page total, a grid of cells, paging, jumping and zoom.
 */
#include "reports/report_run.h"

#include <gtest/gtest.h>

#include "reports/preview_state.h"
#include "support/todo_store.h"

namespace chronoly {
namespace {

using testing_support::ToDoStore;

// With nothing to read, the first tick completes at once. The text stays at 0%, so percentChanged
// is false and no detail band is printed.
TEST(ReportRun, AnEmptyTableStaysAtZeroPercentAndPrintsNoLines) {
    ToDoStore s;
    ReportRun run(s.store, toDoListReport());
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.percentText(), "0% Completed");
    EXPECT_EQ(run.tick(), ReportRun::State::Completed);
    EXPECT_FALSE(run.percentChanged());
    EXPECT_EQ(run.percentText(), "0% Completed");
    EXPECT_TRUE(run.details().empty());
}

// Each tick reads at most 25 records, so 60 records take ticks of 25, 25 and the remaining 10. The
// percentage is truncated: 25/60 is 41.7 and shows 41, 50/60 is 83.3 and shows 83, and 60/60 shows
// 100.
TEST(ReportRun, SixtyRecordsTakeThreeTicksOfTwentyFiveTwentyFiveAndTen) {
    ToDoStore s;
    // Priorities cycle from 1 to 10, so items 0, 10, 20 and so on get priority 1.
    for (int i = 0; i < 60; ++i) s.add("Item " + std::to_string(i), i % 10 + 1);
    ReportRun run(s.store, toDoListReport());
    ASSERT_TRUE(run.start());
    EXPECT_EQ(s.todo().send("QUICKSCAN"), "ON");
    const std::uint32_t expected[] = {25, 50, 60};
    const char* texts[] = {"41% Completed", "83% Completed", "100% Completed"};
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        const ReportRun::State state = run.tick();
        EXPECT_EQ(run.processed(), expected[tick]);
        EXPECT_EQ(run.percentText(), texts[tick]);
        EXPECT_TRUE(run.percentChanged());
        EXPECT_EQ(state, tick < 2 ? ReportRun::State::Reading : ReportRun::State::Completed);
    }
    run.finish();
    EXPECT_EQ(s.todo().send("QUICKSCAN"), "OFF");
    ASSERT_EQ(run.details().size(), 60u);
    // Not done first, by priority, then text: priority 1 leads.
    EXPECT_EQ(bandTexts(run.details().front())[2], "Item 0");
}

TEST(ReportRun, APercentageIsWholeAndNeverAboveAHundred) {
    // Each case is processed, to-process and expected percent. 0 of 0 gives 0 rather than dividing
    // by zero. 2/3 truncates to 66, not 67. 5/3 is clamped to 100, and 1/200 truncates 0.5 to 0.
    const std::tuple<std::uint32_t, std::uint32_t, int> cases[] = {
        {0, 0, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {5, 3, 100}, {1, 200, 0}};
    for (const auto& [processed, toProcess, percent] : cases) {
        EXPECT_EQ(progressPercent(processed, toProcess), percent) << processed << "/" << toProcess;
    }
}

TEST(ReportRun, AReadFailureEndsTheRunAsFailed) {
    ToDoStore s;
    s.add("Only");
    ReportRun run(s.store, toDoListReport());
    ASSERT_TRUE(run.start());
    s.todo().close();
    EXPECT_EQ(run.tick(), ReportRun::State::Failed);
    EXPECT_EQ(run.definition().tableName, "Todo");
}

TEST(ReportBands, TheFullTaskBandTicksTheBoxesOfTheFieldsSet) {
    // Only Monday and Disabled are set, so only those two check boxes are ticked, in band order.
    // The headings appear whatever is set, along with the description text.
    Record task(scheduleTable());
    task.setText(sch::Description, "Back up the disk");
    task.setFlag(sch::Monday, true);
    task.setFlag(sch::Disabled, true);
    const Band band = fullTaskBand(task);
    std::vector<std::string> ticked;
    for (const BandItem& item : band.items) {
        if (item.kind == BandItem::Kind::CheckBox && item.ticked) ticked.push_back(item.text);
    }
    EXPECT_EQ(ticked, (std::vector<std::string>{"Monday", "Disabled"}));
    const std::vector<std::string> texts = bandTexts(band);
    for (const char* heading :
         {"Task Type", "Category", "Description", "Command", "Message", "Schedule Type", "Date",
          "Time", "Advance Warning", "Last Run:", "Every", "Back up the disk"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), heading), texts.end()) << heading;
    }
}

TEST(ReportDefinitions, TitlesTablesAndOrders) {
    struct Case {
        ReportDefinition report;
        const char* title;
        const char* table;
        int key;
    };
    // Each built-in report names its title, table and sort key. Its page header starts with the
    // title.
    const Case cases[] = {
        {scheduleByDateReport(), "Schedule", "Schedule", sch::KeyDate},
        {scheduleByCategoryReport(), "Schedule", "Schedule", sch::KeyCategory},
        {briefScheduleReport(), "Schedule in Brief", "Schedule", sch::KeyDate},
        {categoryListReport(), "Category List", "Categories", cat::KeyCategory},
        {toDoListReport(), "To Do...", "Todo", tdo::KeyDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.report.title, c.title);
        EXPECT_EQ(c.report.tableName, c.table);
        EXPECT_EQ(c.report.key, c.key);
        EXPECT_EQ(bandTexts(c.report.pageHeader).front(), c.title);
    }
    // A page footer holds a single text naming its page number.
    EXPECT_EQ(bandTexts(pageFooter(3)), (std::vector<std::string>{"Page 3"}));
}

TEST(PreviewState, OnePageShowsPageOneOfOneWithBothPagingItemsUnavailable) {
    // With one page, neither paging item is available. The default zoom shows no zoom status.
    const PreviewState state(1);
    EXPECT_EQ(state.pageStatus(), "Page 1 of 1");
    EXPECT_FALSE(state.canGoNext());
    EXPECT_FALSE(state.canGoPrevious());
    EXPECT_EQ(state.zoomStatus(), "");
}

// A 2×2 grid shows four pages at a time. `next` moves the first page from 1 to 5, which is the
// last page, so cells 1 to 3 are hidden. `previous` steps back four pages to 1.
TEST(PreviewState, TwoByTwoWithFivePagesShowsFourThenOneAndThreeHiddenCells) {
    PreviewState state(5);
    state.setGrid(2, 2);
    EXPECT_EQ(state.pageStatus(), "Pages 1-4 of 5");
    EXPECT_TRUE(state.canGoNext());
    state.next();
    EXPECT_EQ(state.first(), 5);
    EXPECT_EQ(state.pageStatus(), "Page 5 of 5");
    EXPECT_TRUE(state.cellShown(0));
    for (int cell = 1; cell < 4; ++cell) EXPECT_FALSE(state.cellShown(cell));
    EXPECT_FALSE(state.canGoNext());
    state.previous();
    EXPECT_EQ(state.first(), 1);
    EXPECT_FALSE(state.canGoPrevious());
}

TEST(PreviewState, ThePageHelpAndRangeFollowTheTotal) {
    PreviewState state(12);
    EXPECT_EQ(state.pageHelp(), "Enter a page number from 1 to 12");
    // `jumpTo` clamps to the range 1 to the page total: 40 becomes 12 and 0 becomes 1.
    state.jumpTo(40);
    EXPECT_EQ(state.first(), 12);
    state.jumpTo(0);
    EXPECT_EQ(state.first(), 1);
}

TEST(PreviewState, ZoomStatesTheirFactorsAndTexts) {
    PreviewState state(3);
    // For the arguments 1190 and 595, PageWidth gives their ratio, 2.0. Changing the zoom never
    // changes the page status.
    const std::tuple<Zoom, const char*, double> cases[] = {
        {Zoom::Percent50, "Zoom (50%)", 0.5},   {Zoom::Percent75, "Zoom (75%)", 0.75},
        {Zoom::Percent100, "Zoom (100%)", 1.0}, {Zoom::Percent200, "Zoom (200%)", 2.0},
        {Zoom::Percent300, "Zoom (300%)", 3.0}, {Zoom::PageWidth, "Zoom (Page Width)", 2.0},
    };
    for (const auto& [zoom, text, factor] : cases) {
        SCOPED_TRACE(text);
        state.setZoom(zoom);
        EXPECT_EQ(state.zoomStatus(), text);
        EXPECT_DOUBLE_EQ(state.factor(1190, 595), factor);
        EXPECT_EQ(state.pageStatus(), "Page 1 of 3");
    }
    // Entries are separated by '|'. The current zoom, 75% here, is prefixed with '+' and every
    // other entry with '-'.
    EXPECT_EQ(zoomPopupText(Zoom::Percent75), "-No Zoom|-|-Page Width|-50%|+75%|-100%|-200%|-300%");
}

}  // namespace
}  // namespace chronoly
