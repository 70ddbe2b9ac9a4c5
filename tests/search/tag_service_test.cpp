/*
 * Tests TagService through the InMemorySearch fixture, which supplies the store, the file system,
 * the prompter and the progress runner. A tag is keyed by a table number and a record id and
 * stores a text value. The waiting calls (setTag, clearTag, isTagged, firstTag, nextTag,
 * countTags, clearAllTags) are driven with runToCompletion. isTaggedNow and taggedNow answer at
 * once, and only see tags while someone holds the tag table open. Write failures are reported
 * through the prompter with an error code, its text and a context naming the failed step.
 */
#include "search/tag_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "search/in_memory_search.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

// A second table number, used to check that tags from different tables never mix.
constexpr int kOtherTable = 2;

class TagServiceTest : public testing::Test, protected testing_support::InMemorySearch {
protected:
    // Runs setTag to completion and returns its success flag; every tag gets the value "1" unless
    // a value is given.
    bool set(int table, std::uint32_t id, std::string value = "1") {
        return *runToCompletion(tags.setTag(table, id, value));
    }
    bool tagged(int table, std::uint32_t id) { return *runToCompletion(tags.isTagged(table, id)); }
    // firstTag and nextTag return 0 once there are no more tags, so 0 ends the walk and can never
    // be a tagged id.
    std::vector<std::uint32_t> walk(int table) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id = *runToCompletion(tags.firstTag(table)); id != 0;
             id = *runToCompletion(tags.nextTag(table, id))) {
            ids.push_back(id);
        }
        return ids;
    }
    // The value stored with a tag, read straight from the table.
    std::string valueOf(int table, std::uint32_t id) {
        EXPECT_TRUE(runToCompletion(store.useTable(store.tagFile()))->opened);
        Table& t = store.tagFile();
        Record probe = t.newRecord();
        probe.setNumber(tf::Tbl, table);
        probe.setNumber(tf::Ptr, id);
        Record found = t.newRecord();
        std::string value = "(none)";
        if (t.positionAtKeyValue(tf::PtrKey, probe) && t.next(found) &&
            found.number(tf::Ptr) == id && found.number(tf::Tbl) == table) {
            value = found.text(tf::Val);
        }
        store.releaseTable(t);
        return value;
    }
};

TEST_F(TagServiceTest, SetTwiceKeepsOneTagWithTheNewValueAndClearingAMissingTagDoesNothing) {
    ASSERT_TRUE(set(kScheduleTags, 7, "12"));
    ASSERT_TRUE(set(kScheduleTags, 7, "13"));
    EXPECT_EQ(walk(kScheduleTags), std::vector<std::uint32_t>{7});
    EXPECT_EQ(valueOf(kScheduleTags, 7), "13");
    // Clearing an id that was never tagged still reports success.
    EXPECT_TRUE(*runToCompletion(tags.clearTag(kScheduleTags, 8)));
    EXPECT_TRUE(tagged(kScheduleTags, 7));
    EXPECT_TRUE(*runToCompletion(tags.clearTag(kScheduleTags, 7)));
    EXPECT_FALSE(tagged(kScheduleTags, 7));
    EXPECT_TRUE(prompter.shown.empty());
    // Every call released the table again.
    EXPECT_EQ(store.tagFile().openCount(), 0);
}

TEST_F(TagServiceTest, MembershipIsPerTableAndTableZeroIsNeverTagged) {
    ASSERT_TRUE(set(kScheduleTags, 3));
    ASSERT_TRUE(set(kOtherTable, 4));
    // set reports success for table 0, yet isTagged never answers true for it.
    ASSERT_TRUE(set(0, 5));
    EXPECT_TRUE(tagged(kScheduleTags, 3));
    EXPECT_FALSE(tagged(kScheduleTags, 4));
    EXPECT_FALSE(tagged(kOtherTable, 3));
    EXPECT_FALSE(tagged(0, 5));
}

TEST_F(TagServiceTest, TheAnswerAtOnceNeedsTheTagTableHeldOpenAndAgreesWithTheWaitingOne) {
    ASSERT_TRUE(set(kScheduleTags, 3));
    ASSERT_TRUE(set(kOtherTable, 4));
    // Nobody holds the table: nothing is tagged, and nothing is asked.
    EXPECT_FALSE(tags.isTaggedNow(kScheduleTags, 3));
    ASSERT_TRUE(runToCompletion(store.useTable(store.tagFile()))->opened);
    for (std::uint32_t id : {2u, 3u, 4u, 5u}) {
        for (int table : {0, kScheduleTags, kOtherTable}) {
            // Every id and table, tagged or not and table 0 included, must give the same answer at
            // once as the waiting call.
            EXPECT_EQ(tags.isTaggedNow(table, id), tagged(table, id)) << table << " " << id;
        }
    }
    EXPECT_TRUE(tags.isTaggedNow(kScheduleTags, 3));
    store.releaseTable(store.tagFile());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(TagServiceTest, TheTagsAtOnceAreOneTablesInOrderUpToTheMostAsked) {
    // Ids are added out of order to show that taggedNow and the walk return them sorted.
    for (std::uint32_t id : {40u, 5u, 300u, 17u}) ASSERT_TRUE(set(kScheduleTags, id));
    ASSERT_TRUE(set(kOtherTable, 9));
    ASSERT_TRUE(set(0, 2));
    using Ids = std::optional<std::vector<std::uint32_t>>;
    // Nobody holds the table: nothing is tagged.
    EXPECT_EQ(tags.taggedNow(kScheduleTags, 10), Ids(std::vector<std::uint32_t>{}));
    ASSERT_TRUE(runToCompletion(store.useTable(store.tagFile()))->opened);
    struct Case {
        int table;
        std::size_t most;
        Ids ids;
    };
    const Case cases[] = {
        {kScheduleTags, 10, std::vector<std::uint32_t>{5, 17, 40, 300}},
        {kScheduleTags, 4, std::vector<std::uint32_t>{5, 17, 40, 300}},
        {kScheduleTags, 3, std::nullopt},  // more than asked for
        {kOtherTable, 1, std::vector<std::uint32_t>{9}},
        {3, 0, std::vector<std::uint32_t>{}},
        {0, 10, std::vector<std::uint32_t>{}},  // table 0 has no tags
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tags.taggedNow(c.table, c.most), c.ids) << c.table << " " << c.most;
    }
    store.releaseTable(store.tagFile());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(TagServiceTest, WalkGivesOneTablesTagsInOrderAndCountCachesTheirNumber) {
    for (std::uint32_t id : {40u, 5u, 300u, 17u}) ASSERT_TRUE(set(kScheduleTags, id));
    ASSERT_TRUE(set(kOtherTable, 9));
    EXPECT_EQ(walk(kScheduleTags), (std::vector<std::uint32_t>{5, 17, 40, 300}));
    EXPECT_EQ(walk(kOtherTable), std::vector<std::uint32_t>{9});
    EXPECT_TRUE(walk(3).empty());

    // Counting runs under its own progress window and caches the table together with its count.
    EXPECT_EQ(*runToCompletion(tags.countTags(kScheduleTags)), 4u);
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].look.windowName, "CNTTAG_$PROGRESSWINDOW");
    EXPECT_EQ(progress.runs[0].look.text, "Counting Tags");
    ASSERT_TRUE(tags.cachedCount());
    EXPECT_EQ(tags.cachedCount()->count, 4u);
    // Set and clear keep the cached count of its table up; others leave it.
    ASSERT_TRUE(set(kScheduleTags, 18));
    // Worked count: 4 + 18 = 5, setting 18 again adds nothing, the other table's tag is ignored,
    // and clearing 5 twice removes one, leaving 4.
    ASSERT_TRUE(set(kScheduleTags, 18));
    ASSERT_TRUE(set(kOtherTable, 10));
    ASSERT_TRUE(*runToCompletion(tags.clearTag(kScheduleTags, 5)));
    ASSERT_TRUE(*runToCompletion(tags.clearTag(kScheduleTags, 5)));
    EXPECT_EQ(tags.cachedCount()->table, kScheduleTags);
    EXPECT_EQ(tags.cachedCount()->count, 4u);
}

TEST_F(TagServiceTest, ClearingTheOnlyTableOfTagsEmptiesTheTagTableInOneStep) {
    for (std::uint32_t id = 1; id <= 25; ++id) ASSERT_TRUE(set(kScheduleTags, id));
    // With no other table's tags present, clearAllTags empties the whole tag table at once, so no
    // Clearing Tags window runs.
    ASSERT_TRUE(*runToCompletion(tags.clearAllTags(kScheduleTags)));
    EXPECT_TRUE(walk(kScheduleTags).empty());
    // Only the count ran under a window; no "Clearing Tags".
    ASSERT_EQ(progress.runs.size(), 1u);
    // clearAllTags counts first, so the count window is run 0 and the cached count drops to 0
    // afterwards.
    EXPECT_EQ(progress.runs[0].look.text, "Counting Tags");
    EXPECT_EQ(tags.cachedCount()->count, 0u);
}

TEST_F(TagServiceTest, ClearingBesideOtherTablesTagsDeletesTenPerTickWithPercentages) {
    // Tags of table 0 and kOtherTable sit on both sides of the schedule's tags in key order and
    // must survive the clear.
    ASSERT_TRUE(set(0, 1));  // before the schedule's tags in key order
    for (std::uint32_t id = 1; id <= 25; ++id) ASSERT_TRUE(set(kScheduleTags, id));
    ASSERT_TRUE(set(kOtherTable, 1));  // after them
    ASSERT_TRUE(*runToCompletion(tags.clearAllTags(kScheduleTags)));
    EXPECT_TRUE(walk(kScheduleTags).empty());
    EXPECT_EQ(walk(kOtherTable), std::vector<std::uint32_t>{1});
    EXPECT_EQ(walk(0), std::vector<std::uint32_t>{1});
    ASSERT_EQ(progress.runs.size(), 2u);
    const auto& clearing = progress.runs[1];
    EXPECT_EQ(clearing.look.windowName, "NEWTAG_$PROGRESSWINDOW");
    EXPECT_EQ(clearing.look.text, "Clearing Tags");
    EXPECT_EQ(clearing.ticks, 3);
    // 25 deletions at ten per tick take three ticks: 10/25 = 40%, 20/25 = 80%, then 25/25 = 100%.
    EXPECT_EQ(clearing.percents, (std::vector<std::string>{"40%", "80%", "100%"}));
}

TEST_F(TagServiceTest, ClearingATableWithoutTagsDoesNothing) {
    ASSERT_TRUE(set(kOtherTable, 1));
    ASSERT_TRUE(*runToCompletion(tags.clearAllTags(kScheduleTags)));
    EXPECT_EQ(walk(kOtherTable), std::vector<std::uint32_t>{1});
    // The only progress run is the count; nothing is deleted and no Clearing Tags window opens.
    EXPECT_EQ(progress.runs.size(), 1u);
}

TEST_F(TagServiceTest, AFailedWriteIsReportedWithCodeTextAndContext) {
    ASSERT_TRUE(set(kScheduleTags, 1));
    // Failing from the current operation count makes every later write fail, while reads still
    // work.
    fs.failFrom(fs.mutatingOperations());
    EXPECT_FALSE(set(kScheduleTags, 2));
    EXPECT_FALSE(set(kScheduleTags, 1, "9"));
    EXPECT_FALSE(*runToCompletion(tags.clearTag(kScheduleTags, 1)));
    ASSERT_EQ(prompter.shown.size(), 3u);
    // A new tag fails on ADD, replacing the value of tag 1 fails on PUT, and the clear fails on
    // DELETE, each one prompt in that order.
    const char* contexts[] = {"(SetTag_/ADD)", "(SetTag_/PUT)", "(ClrTag_/DELETE)"};
    for (int i = 0; i < 3; ++i) {
        const std::string& text = prompter.shown[static_cast<std::size_t>(i)].text;
        EXPECT_TRUE(text.starts_with("Error #")) << text;
        EXPECT_NE(text.find(" - "), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(contexts[i])) << text;
    }
    fs.clearFailure();
    // Once failures stop, tag 1 is still there, so the failed PUT and DELETE left the table
    // unchanged.
    EXPECT_TRUE(tagged(kScheduleTags, 1));
}

TEST(TagErrorMessage, QuotesCodeTextAndContext) {
    ErrorState error;
    error.code = 5;
    error.text = "Access Denied";
    EXPECT_EQ(TagService::errorMessage(error, "SetTag_/ADD"),
              "Error #5 - Access Denied (SetTag_/ADD)");
}

}  // namespace
}  // namespace chronoly
