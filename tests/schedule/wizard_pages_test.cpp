/*
 * Checks how the four wizard kinds move between their pages and label them. nextPage and
 * previousPage return the neighbouring page for the current task type, skipping pages that type
 * does not use, and return 0 when there is none. pageButtons gives the three button states for a
 * page, and wizardPages lists each page's tab and heading in page order, so page numbers line up
 * with the tabs.
 */
#include "schedule/wizard_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chronoly {
namespace {

// The pages visited from page 1 to the end, and back again.
std::vector<int> walk(WizardKind kind, std::string_view type) {
    // Starts on page 1 and follows nextPage until it returns 0, then previousPage back until 0.
    // The last page is listed once at the turn.
    std::vector<int> pages{1};
    while (int next = nextPage(kind, pages.back(), type)) pages.push_back(next);
    while (int back = previousPage(kind, pages.back(), type)) pages.push_back(back);
    // For the Message wizard the result is {1, 2, 3, 2, 1}.
    return pages;
}

// Matched against the tab order, the Task wizard skips the Message page for "Run Program" and the
// Command page for "Display Message". "Both" and "None" visit all six pages. The special event
// wizard skips pages in the same way over its five.
TEST(WizardPages, EachWizardWalksItsPagesThereAndBack) {
    struct Case {
        WizardKind kind;
        std::string_view type;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {WizardKind::Message, "Display Message", {1, 2, 3, 2, 1}},
        {WizardKind::Program, "Run Program", {1, 2, 3, 4, 3, 2, 1}},
        {WizardKind::Task, "Display Message", {1, 2, 4, 5, 6, 5, 4, 2, 1}},
        {WizardKind::Task, "Run Program", {1, 2, 3, 5, 6, 5, 3, 2, 1}},
        {WizardKind::Task, "Both", {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}},
        {WizardKind::Task, "None", {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}},
        {WizardKind::SpecialEvent, "Display Message", {1, 3, 4, 5, 4, 3, 1}},
        {WizardKind::SpecialEvent, "Run Program", {1, 2, 4, 5, 4, 2, 1}},
        {WizardKind::SpecialEvent, "Both", {1, 2, 3, 4, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walk(c.kind, c.type), c.pages) << static_cast<int>(c.kind) << " " << c.type;
    }
}

TEST(WizardPages, TheTypeWhenTheButtonIsPressedDecides) {
    // Forward as "Run Program" to page 3, back to 1, then on as a message.
    EXPECT_EQ(nextPage(WizardKind::Task, 2, "Run Program"), 3);
    EXPECT_EQ(previousPage(WizardKind::Task, 3, "Run Program"), 2);
    EXPECT_EQ(nextPage(WizardKind::Task, 2, "Display Message"), 4);
    EXPECT_EQ(previousPage(WizardKind::Task, 4, "Display Message"), 2);
    // From a page past the end, or from 0, both directions return 0.
    EXPECT_EQ(nextPage(WizardKind::Task, 7, "Both"), 0);
    EXPECT_EQ(previousPage(WizardKind::Task, 0, "Both"), 0);
}

// The first flag is clear only on page 1. On each final page the middle flag clears and the last
// flag is set; on every other page the reverse holds.
TEST(WizardPages, BackShowsFromPageTwoAndFinishOnTheLastPage) {
    struct Case {
        WizardKind kind;
        int page;
        PageButtons buttons;
    };
    const Case cases[] = {
        {WizardKind::Task, 1, {false, true, false}},
        {WizardKind::Task, 2, {true, true, false}},
        {WizardKind::Task, 5, {true, true, false}},
        {WizardKind::Task, 6, {true, false, true}},
        {WizardKind::Message, 3, {true, false, true}},
        {WizardKind::Program, 3, {true, true, false}},
        {WizardKind::Program, 4, {true, false, true}},
        {WizardKind::SpecialEvent, 1, {false, true, false}},
        {WizardKind::SpecialEvent, 5, {true, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageButtons(c.kind, c.page), c.buttons)
            << static_cast<int>(c.kind) << " page " << c.page;
    }
}

// Tabs and headings are read from wizardPages in page order, and must match these lists entry by
// entry.
TEST(WizardPages, TabsAndHeadingsInOrder) {
    struct Case {
        WizardKind kind;
        std::vector<std::string> tabs;
        std::vector<std::string> headings;
    };
    const Case cases[] = {
        {WizardKind::Message,
         {"&Message", "&When", "&Advanced"},
         {"Message to display...", "When to display it...", "The fancy stuff..."}},
        {WizardKind::Program,
         {"&Command", "&When", "&Category", "&Advanced"},
         {"Application to start...", "When to start it...", "Describing it...",
          "The fancy stuff..."}},
        {WizardKind::Task,
         {"&Task", "&Category", "&Command", "&Message", "&When", "&Advanced"},
         {"What needs to be done?", "Describing it...", "Application to start...",
          "Message to display...", "When to do it...", "The fancy stuff..."}},
        {WizardKind::SpecialEvent,
         {"&Task", "&Command", "&Message", "&When", "&Advanced"},
         {"Rescheduling...", "Application to start...", "Message to display...", "When to do it...",
          "The fancy stuff..."}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tabs, headings;
        for (const WizardPage& page : wizardPages(c.kind)) {
            tabs.push_back(page.tab);
            headings.push_back(page.heading);
        }
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(headings, c.headings);
    }
}

}  // namespace
}  // namespace chronoly
