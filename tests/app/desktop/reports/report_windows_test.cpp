// The progress window and the print preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/reports/report_preview.h"
#include "app/desktop/reports/report_progress_window.h"
#include "reports/report_pages.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Builds 50 category lines per wanted page, lays them out, and keeps exactly count pages.
std::vector<QPicture> pagesOf(int count) {
    std::vector<Band> details;
    ReportDefinition report = categoryListReport();
    // About 50 category lines fit a page.
    for (int i = 0; i < count * 50; ++i) {
        Record c(categoriesTable());
        c.setText(cat::Category, "Category " + std::to_string(i));
        details.push_back(report.detail(c));
    }
    std::vector<QPicture> pages = layOutPages(report, details);
    pages.resize(static_cast<std::size_t>(count));
    return pages;
}

class ReportWindowTest : public WindowTest {};

TEST_F(ReportWindowTest, SixtyRecordsAreReadInThreeTicksAndTheLineChangesOnlyWithItsNumber) {
    // The table is opened before records are added and released at the end.
    ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    for (int i = 0; i < 60; ++i) {
        Record item(todoTable());
        item.setText(tdo::Todo, "Item " + std::to_string(i));
        item.setNumber(tdo::Priority, 1);
        ASSERT_TRUE(store.todo().add(item));
    }
    ReportRun run(store, toDoListReport());
    ReportProgressWindow window(run, false);
    PageBuilder builder(run.definition());
    window.setPageBuilder(&builder);
    EXPECT_EQ(window.windowTitle(), "Progress...");
    EXPECT_EQ(window.percentLine()->text(), "0% Completed");
    ASSERT_TRUE(run.start());
    // Each tick reads 25 records: 25, then 50, then the last 10, which makes 60 in three ticks.
    window.tick();
    EXPECT_EQ(run.processed(), 25u);
    window.tick();
    window.tick();
    EXPECT_EQ(run.processed(), 60u);
    EXPECT_EQ(run.state(), ReportRun::State::Completed);
    EXPECT_EQ(window.percentLine()->text(), "100% Completed");
    // Each of the three ticks changed the percentage, so the line was rewritten three times.
    EXPECT_EQ(window.rewrites(), 3);
    window.tick();  // nothing more to read: the line stays as it is
    EXPECT_EQ(window.rewrites(), 3);
    run.finish();
    // The pages were laid out tick by tick, as they would be all at once.
    EXPECT_EQ(builder.finish().size(), layOutPages(run.definition(), run.details()).size());
    store.releaseTable(store.todo());
}

TEST_F(ReportWindowTest, CancelEndsTheRunAsCancelled) {
    ASSERT_TRUE(runToCompletion(store.useTable(store.categories()))->opened);
    ReportRun run(store, categoryListReport());
    ReportProgressWindow window(run, true);
    ASSERT_TRUE(run.start());
    window.begin();
    EXPECT_EQ(window.windowTitle(), "Generating Report");
    // Found by object name and clicked.
    window.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(run.state(), ReportRun::State::Cancelled);
    run.finish();
    store.releaseTable(store.categories());
}

TEST_F(ReportWindowTest, OnePageLeavesBothPagingItemsUnavailable) {
    const std::vector<QPicture> pages = pagesOf(1);
    ReportPreview preview(pages);
    EXPECT_EQ(preview.windowTitle(), "Report Preview");
    EXPECT_EQ(preview.statusText(1), "Page 1 of 1");
    // With a single page, neither paging action can be used.
    EXPECT_FALSE(preview.action("nextAction")->isEnabled());
    EXPECT_FALSE(preview.action("previousAction")->isEnabled());
}

TEST_F(ReportWindowTest, TwoByTwoWithFivePagesThenZoomAndThePageBoxRange) {
    const std::vector<QPicture> pages = pagesOf(5);
    ReportPreview preview(pages);
    preview.setGrid(2, 2);
    // A 2 by 2 grid shows four pages at once, so the next screen holds page 5 alone.
    EXPECT_EQ(preview.statusText(1), "Pages 1-4 of 5");
    preview.next();
    EXPECT_EQ(preview.statusText(1), "Page 5 of 5");
    EXPECT_FALSE(preview.action("nextAction")->isEnabled());
    EXPECT_TRUE(preview.action("previousAction")->isEnabled());
    preview.setZoom(Zoom::Percent200);
    // The number passed to statusText chooses a status section: 1 holds the page range and 3 holds
    // the zoom.
    EXPECT_EQ(preview.statusText(3), "Zoom (200%)");
    // The page box runs from 1 to the page count, 5, regardless of the grid.
    EXPECT_EQ(preview.pageBox()->maximum(), 5);
    EXPECT_EQ(preview.pageBox()->toolTip(), "Enter a page number from 1 to 5");
}

TEST_F(ReportWindowTest, PrintAnswersCompletedAndExitCancelled) {
    const std::vector<QPicture> pages = pagesOf(2);
    for (const char* item : {"printAction", "exitAction"}) {
        SCOPED_TRACE(item);
        ReportPreview preview(pages);
        preview.show();
        preview.action(item)->trigger();
        // Lets queued events run so the window has closed before the checks.
        settle();
        EXPECT_FALSE(preview.isVisible());
        // Print answers Completed and Exit answers Cancelled.
        EXPECT_EQ(preview.response(), std::string(item) == "printAction" ? FormResponse::Completed
                                                                         : FormResponse::Cancelled);
    }
}

}  // namespace
}  // namespace chronoly
