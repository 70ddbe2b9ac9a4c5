/*
 * Exercises the schedule search: chooseScan's plan of key, start and stop for each field and match
 * type, and ScheduleSearch carrying out that plan over a record store held in memory. Tasks go in
 * through add, which keeps a map from task ID to record number so that selected can read back
 * which tasks the tag service has tagged. markMatches covers Select and Unselect runs through the
 * progress runner, and firstMatch with nextMatch covers an Edit run one task at a time. lastScan
 * reports how many records a run read, which is how the tests show that a key-driven scan stops
 * early.
 */
#include "search/schedule_search.h"

#include <gtest/gtest.h>

#include <set>

#include "runtime/date_time.h"
#include "search/in_memory_search.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using M = MatchType;

// 1 March 2025, the date every TaskRow takes unless it names another.
const DayCount kMarch1 = dayCountOf(2025, 3, 1);

// Fields left out give an enabled task dated kMarch1, with no category and the task type "Both".
struct TaskRow {
    int id;
    std::string description;
    DayCount date = kMarch1;
    std::string category = "";
    bool disabled = false;
    std::string taskType = "Both";
};

class ScheduleSearchTest : public testing::Test, protected testing_support::InMemorySearch {
protected:
    // The schedule table must be open before any task is added; TearDown releases this one use, so
    // the test expects openCount to be back at 1 after a search.
    void SetUp() override {
        ASSERT_TRUE(runToCompletion(store.useTable(store.schedule()))->opened);
    }
    void TearDown() override { store.releaseTable(store.schedule()); }

    std::uint32_t add(const TaskRow& row) {
        Record r = store.schedule().newRecord();
        r.setNumber(sch::Id, row.id);
        r.setText(sch::Description, row.description);
        r.setText(sch::Category, row.category);
        r.setText(sch::TaskType, row.taskType);
        r.setNumber(sch::Date, row.date);
        // Every added task gets the same non-zero time, kOneHour * 9 + 1; only the unscheduled
        // case later sets a time of 0.
        r.setNumber(sch::Time, kOneHour * 9 + 1);
        r.setFlag(sch::Disabled, row.disabled);
        EXPECT_TRUE(store.schedule().add(r));
        // numberOf ties each task ID to its record number, because the tag service looks tags up
        // by record number.
        numberOf[row.id] = r.origin()->recordNumber;
        return r.origin()->recordNumber;
    }
    // Builds criteria from a record of typed values and a list of field and match-type pairs. Each
    // field's search type comes from dereferencing searchFieldType, so every named field must be
    // searchable.
    static SearchCriteria criteria(std::initializer_list<std::pair<int, M>> fields,
                                   const std::function<void(Record&)>& typed) {
        Record values(scheduleTable());
        typed(values);
        SearchCriteria c(values);
        for (auto [field, match] : fields) {
            c.setField({field, *searchFieldType(field), match, {}, 0});
        }
        return c;
    }
    // The IDs of the tagged tasks.
    std::set<int> selected() {
        std::set<int> ids;
        // Asks the tag service about each added task in turn, so only tasks entered through add
        // can be reported.
        for (auto [id, number] : numberOf) {
            if (*runToCompletion(tags.isTagged(kScheduleTags, number))) ids.insert(id);
        }
        return ids;
    }
    // Tags each ID with "x"; the ID must have been added first, since numberOf supplies its record
    // number.
    void select(std::initializer_list<int> ids) {
        for (int id : ids) {
            ASSERT_TRUE(*runToCompletion(tags.setTag(kScheduleTags, numberOf[id], "x")));
        }
    }
    // Collects only the text of each shown message, in the order the messages were shown.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const Message& m : prompter.shown) t.push_back(m.text);
        return t;
    }

    // The search shares the fixture's store, tag service and recording progress, so the tests can
    // inspect tags and progress runs directly.
    ScheduleSearch search{{store, tags, progress}};
    std::map<int, std::uint32_t> numberOf;
};

// Which fields drive the scan, through which key, from where and with what
// stop, by field and match type.
TEST(ChooseScan, KeyStartAndStopByFieldAndMatchType) {
    using O = ScanPlan::Order;
    struct Case {
        std::vector<std::pair<int, M>> fields;
        SearchAction action;
        O order;
        int key;
        bool positioned;  // at the criterion rather than the key's beginning
        int stopField;    // -2: no stop field
    };
    // The value that a plan without a stop is compared as.
    constexpr int kNoStop = -2;
    // The same field can plan differently by action. Category Equals walks the tags for Unselect,
    // because only tagged tasks can lose a tag, but reads in physical order for Select.
    const Case cases[] = {
        {{{sch::Date, M::Equals}}, SearchAction::Edit, O::Key, sch::KeyDate, true, sch::Date},
        {{{sch::Date, M::InsideRange}},
         SearchAction::Select,
         O::Key,
         sch::KeyDate,
         true,
         sch::Date},
        {{{sch::Date, M::MoreThan}}, SearchAction::Select, O::Key, sch::KeyDate, true, kNoStop},
        {{{sch::Date, M::MoreOrEqual}}, SearchAction::Select, O::Key, sch::KeyDate, true, kNoStop},
        // A task without a date is before every date, and the date key leaves
        // such tasks out.
        {{{sch::Date, M::LessThan}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Date, M::LessOrEqual}}, SearchAction::Unselect, O::TagWalk, -1, false, kNoStop},
        {{{sch::Date, M::Year}}, SearchAction::Select, O::Key, sch::KeyDate, true, sch::Date},
        {{{sch::Date, M::YearMonth}}, SearchAction::Select, O::Key, sch::KeyDate, true, sch::Date},
        // Matches of these lie in every year: no key can gather them.
        {{{sch::Date, M::MonthOfYear}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Date, M::DayOfMonth}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Date, M::MonthDay}}, SearchAction::Unselect, O::TagWalk, -1, false, kNoStop},
        {{{sch::Date, M::NotEquals}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Date, M::OutsideRange}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Description, M::BeginsWith}},
         SearchAction::Select,
         O::Key,
         sch::KeyTaskName,
         true,
         sch::Description},
        {{{sch::Description, M::Equals}},
         SearchAction::Edit,
         O::Key,
         sch::KeyTaskName,
         true,
         sch::Description},
        {{{sch::Description, M::Contains}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        // Text keys collate apart from the comparer's order.
        {{{sch::Description, M::MoreThan}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Description, M::InsideRange}}, SearchAction::Edit, O::Physical, -1, false, kNoStop},
        {{{sch::Description, M::EndsWith}}, SearchAction::Edit, O::Physical, -1, false, kNoStop},
        {{{sch::TaskType, M::Equals}},
         SearchAction::Select,
         O::Key,
         sch::KeyTaskType,
         true,
         sch::TaskType},
        {{{sch::TaskType, M::NotEquals}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Disabled, M::Equals}},
         SearchAction::Unselect,
         O::Key,
         sch::KeyDateEnabled,
         true,
         sch::Disabled},
        {{{sch::Category, M::Equals}}, SearchAction::Unselect, O::TagWalk, -1, false, kNoStop},
        {{{sch::Category, M::Equals}}, SearchAction::Select, O::Physical, -1, false, kNoStop},
        {{{sch::Time, M::Equals}}, SearchAction::Edit, O::Physical, -1, false, kNoStop},
        // The order of trying: date, description, task type, disabled.
        {{{sch::Disabled, M::Equals}, {sch::Description, M::BeginsWith}},
         SearchAction::Select,
         O::Key,
         sch::KeyTaskName,
         true,
         sch::Description},
        {{{sch::Description, M::BeginsWith}, {sch::Date, M::Equals}},
         SearchAction::Select,
         O::Key,
         sch::KeyDate,
         true,
         sch::Date},
        {{{sch::Date, M::NotEquals}, {sch::TaskType, M::Equals}},
         SearchAction::Select,
         O::Key,
         sch::KeyTaskType,
         true,
         sch::TaskType},
    };
    int row = 0;
    for (const Case& c : cases) {
        // Every case types the same values, so only the case's fields, match types and action
        // change the plan; Disabled is typed as true.
        Record values(scheduleTable());
        values.setText(sch::Description, "abc");
        values.setText(sch::TaskType, "Both");
        values.setText(sch::Category, "Work");
        values.setNumber(sch::Date, dayCountOf(2025, 3, 15));
        values.setNumber(sch::Time, 1);
        values.setFlag(sch::Disabled, true);
        SearchCriteria criteria(values);
        for (auto [field, match] : c.fields) {
            criteria.setField({field, *searchFieldType(field), match, {}, 0});
        }
        // The plan is checked in four parts: the order, the key (-1 when there is none), whether a
        // start record is set, and the field of the stop.
        const ScanPlan plan = chooseScan(criteria, c.action);
        EXPECT_EQ(plan.order, c.order) << "row " << row;
        EXPECT_EQ(plan.key, c.key) << "row " << row;
        EXPECT_EQ(plan.start.has_value(), c.positioned) << "row " << row;
        EXPECT_EQ(plan.stop ? plan.stop->field : kNoStop, c.stopField) << "row " << row;
        ++row;
    }
}

// Year and YearMonth start the date key at the first day of the criterion's year or month. For 15
// March 2025, that is 1 January 2025 for Year and 1 March 2025 for YearMonth.
TEST(ChooseScan, DatePartsPositionAtTheFirstDayOfTheirYearOrMonth) {
    Record values(scheduleTable());
    values.setNumber(sch::Date, dayCountOf(2025, 3, 15));
    for (auto [match, first] : {std::pair{M::Year, dayCountOf(2025, 1, 1)},
                                std::pair{M::YearMonth, dayCountOf(2025, 3, 1)}}) {
        SearchCriteria criteria(values);
        criteria.setField({sch::Date, SearchFieldType::Date, match, {}, 0});
        const ScanPlan plan = chooseScan(criteria, SearchAction::Select);
        ASSERT_TRUE(plan.start);
        EXPECT_EQ(plan.start->number(sch::Date), first);
    }
}

// A blank Description with BeginsWith matches every value, so it cannot narrow the key and the
// plan falls back to the physical order.
TEST(ChooseScan, ABlankTextCriterionDoesNotDriveTheKey) {
    SearchCriteria criteria{Record(scheduleTable())};
    criteria.setField({sch::Description, SearchFieldType::String, M::BeginsWith, {}, 0});
    EXPECT_EQ(chooseScan(criteria, SearchAction::Select).order, ScanPlan::Order::Physical);
}

TEST_F(ScheduleSearchTest, BeginsWithReadsOnlyFromTheCriterionToTheFirstOtherDescription) {
    add({1, "Abacus"});
    add({2, "abc one"});
    add({3, "ABC two", kMarch1, "Home"});
    add({4, "Abcd three"});
    add({5, "Abd"});
    add({6, "Zebra"});
    add({7, "abc four", kMarch1 + 1});
    // Begins with ABC, in any category but Home.
    const auto byDescription =
        criteria({{sch::Description, M::BeginsWith}, {sch::Category, M::NotEquals}}, [](Record& r) {
            r.setText(sch::Description, "abc");
            r.setText(sch::Category, "home");
        });

    // Three of the seven tasks match: 2, 4 and 7. Task 3 is in Home, and tasks 1, 5 and 6 do not
    // begin with abc.
    EXPECT_EQ(*runToCompletion(search.markMatches(byDescription, SearchAction::Select)), 3u);
    EXPECT_EQ(selected(), (std::set<int>{2, 4, 7}));
    const ScheduleScan& scan = *search.lastScan();
    EXPECT_EQ(scan.plan().key, sch::KeyTaskName);
    // abc one, ABC two, abc four, Abcd three, then Abd stops the scan.
    EXPECT_EQ(scan.read(), 5u);
    // total counts the whole table, while read counts only the records the scan took in.
    EXPECT_EQ(scan.total(), 7u);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(store.schedule().openCount(), 1);  // the search released its use
}

TEST_F(ScheduleSearchTest, KeyDrivenSearchesMissNoTaskThePhysicalOrderWouldFind) {
    add({1, "  abc led by blanks"});
    add({2, "abc plain"});
    add({3, "_underscore"});
    add({4, "ax"});
    add({5, "Unscheduled", 0});
    // Walking in ID order from the start, the fifth next lands on task 5, whose time is then set
    // to 0 and stored.
    store.schedule().positionByKey(sch::KeyId);
    // Task 5 has no date and no time: the date keys leave it out.
    Record unscheduled = store.schedule().newRecord();
    for (int i = 0; i < 5; ++i) store.schedule().next(unscheduled);
    unscheduled.setNumber(sch::Time, 0);
    ASSERT_TRUE(store.schedule().put(unscheduled));
    struct Case {
        int field;
        M match;
        std::function<void(Record&)> typed;
        std::set<int> found;
    };
    // Each case is one where a key scan could skip tasks: leading blanks, an underscore, and task
    // 5 with no date or time. Date LessThan and Disabled Equals false must both still find task 5.
    const Case cases[] = {
        {sch::Description,
         M::BeginsWith,
         [](Record& r) { r.setText(sch::Description, "abc"); },
         {1, 2}},
        {sch::Description, M::Equals, [](Record& r) { r.setText(sch::Description, "ax"); }, {4}},
        {sch::Description,
         M::LessThan,
         [](Record& r) { r.setText(sch::Description, "b"); },
         {1, 2, 4}},
        {sch::Date,
         M::LessThan,
         [](Record& r) { r.setNumber(sch::Date, kMarch1 + 1); },
         {1, 2, 3, 4, 5}},
        {sch::Disabled,
         M::Equals,
         [](Record& r) { r.setFlag(sch::Disabled, false); },
         {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Record values(scheduleTable());
        c.typed(values);
        SearchCriteria criteria(values);
        // criterionFor is dereferenced, so every field and match-type pair here must be one it
        // supports.
        criteria.setField(*criterionFor(c.field, c.match));
        // Each run answers Yes to the question about old selections, so the previous case's tags
        // are cleared and selected shows only this case's tasks.
        prompter.answers = {button::kYes};
        EXPECT_EQ(*runToCompletion(search.markMatches(criteria, SearchAction::Select)),
                  c.found.size());
        EXPECT_EQ(selected(), c.found) << c.field << " " << static_cast<int>(c.match);
    }
}

TEST_F(ScheduleSearchTest, EditStepsThroughTheTasksOfADateOneAtATime) {
    add({1, "Before", kMarch1 - 1});
    add({2, "First", kMarch1});
    add({3, "Second", kMarch1});
    add({4, "After", kMarch1 + 1});
    const auto c =
        criteria({{sch::Date, M::Equals}}, [](Record& r) { r.setNumber(sch::Date, kMarch1); });
    // firstMatch starts an Edit run and returns the first task dated March 1; editing stays true
    // until a nextMatch finds nothing.
    auto first = *runToCompletion(search.firstMatch(c));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number(sch::Id), 2);
    EXPECT_TRUE(search.editing());
    auto second = *runToCompletion(search.nextMatch());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->number(sch::Id), 3);
    EXPECT_TRUE(prompter.shown.empty());
    // The third call finds nothing, shows a single message and ends the run, so editing becomes
    // false.
    EXPECT_FALSE(*runToCompletion(search.nextMatch()));
    EXPECT_EQ(texts(), std::vector<std::string>{"There are no more matching records!"});
    EXPECT_FALSE(search.editing());
    // Task 1 lies before the start and is never read; tasks 2 and 3, plus task 4 that stops the
    // scan, make three reads.
    EXPECT_EQ(search.lastScan()->read(), 3u);  // the one after them stopped it
    // An Edit run tags no task.
    EXPECT_TRUE(selected().empty());
}

TEST_F(ScheduleSearchTest, AnEditRunKeepsItsPlaceWhenTheTableIsReadMeanwhile) {
    for (int id = 1; id <= 5; ++id) add({id, "Same"});
    const auto c = criteria({{sch::Description, M::Equals}},
                            [](Record& r) { r.setText(sch::Description, "same"); });
    std::vector<std::int64_t> ids;
    for (auto found = *runToCompletion(search.firstMatch(c)); found;
         found = *runToCompletion(search.nextMatch())) {
        ids.push_back(found->number(sch::Id));
        // Another window reads the schedule between two matches.
        Record other = store.schedule().newRecord();
        store.schedule().positionByKey(sch::KeyId);
        store.schedule().next(other);
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(ScheduleSearchTest, UnselectByTheDisabledFlagClearsOnlyMatchingTags) {
    add({1, "On"});
    add({2, "Off", kMarch1, "", true});
    add({3, "Off too", kMarch1 + 5, "", true});
    select({1, 2, 3});
    const auto c =
        criteria({{sch::Disabled, M::Equals}}, [](Record& r) { r.setFlag(sch::Disabled, true); });
    // Both disabled tasks lose their tags, and the enabled task 1 keeps its own tag.
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Unselect)), 2u);
    EXPECT_EQ(search.lastScan()->plan().key, sch::KeyDateEnabled);
    EXPECT_EQ(search.lastScan()->read(), 2u);  // the enabled task sorts first
    EXPECT_EQ(selected(), std::set<int>{1});
}

TEST_F(ScheduleSearchTest, UnselectByCategoryReadsOnlyTheTaggedTasks) {
    // Odd IDs are Work and even IDs are Home. Of the tagged tasks 2, 3, 4 and 5, only 3 and 5
    // match "work" and lose their tags.
    for (int id = 1; id <= 20; ++id) add({id, "Task", kMarch1, id % 2 ? "Work" : "Home"});
    select({2, 3, 4, 5});
    const auto c =
        criteria({{sch::Category, M::Equals}}, [](Record& r) { r.setText(sch::Category, "work"); });
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Unselect)), 2u);
    EXPECT_EQ(search.lastScan()->plan().order, ScanPlan::Order::TagWalk);
    // total and read both count the four tagged tasks, not the twenty in the table.
    EXPECT_EQ(search.lastScan()->total(), 4u);
    EXPECT_EQ(search.lastScan()->read(), 4u);
    EXPECT_EQ(selected(), (std::set<int>{2, 4}));
}

TEST_F(ScheduleSearchTest, SelectWithAndWithoutClearingOldSelections) {
    for (int id = 1; id <= 6; ++id) add({id, id <= 3 ? "Pay bills" : "Walk"});
    const auto c = criteria({{sch::Description, M::BeginsWith}},
                            [](Record& r) { r.setText(sch::Description, "pay"); });
    struct Case {
        int answer;
        std::set<int> after;
    };
    // With Yes, the old tags on 2 and 5 are cleared before the three matches are tagged; with No,
    // task 5 keeps its tag beside 1, 2 and 3.
    for (const Case& k : {Case{button::kYes, {1, 2, 3}}, Case{button::kNo, {1, 2, 3, 5}}}) {
        ASSERT_TRUE(*runToCompletion(tags.clearAllTags(kScheduleTags)));
        select({2, 5});
        prompter.shown.clear();
        prompter.answers = {k.answer};
        EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 3u);
        EXPECT_EQ(texts(), std::vector<std::string>{"Clear old selections first?"});
        // The question's default button is No, so old selections stay unless Yes is chosen.
        EXPECT_EQ(prompter.shown[0].defaultButton, button::kNo);
        EXPECT_EQ(selected(), k.after) << k.answer;
    }
    // With nothing selected there is nothing to ask.
    ASSERT_TRUE(*runToCompletion(tags.clearAllTags(kScheduleTags)));
    prompter.shown.clear();
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 3u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ScheduleSearchTest, NothingFoundIsSaidForEveryKindOfRun) {
    add({1, "Walk"});
    const auto c = criteria({{sch::Description, M::Contains}},
                            [](Record& r) { r.setText(sch::Description, "swim"); });
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 0u);
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Unselect)), 0u);
    EXPECT_FALSE(*runToCompletion(search.firstMatch(c)));
    // Select, Unselect and firstMatch each show the same message once.
    EXPECT_EQ(texts(), std::vector<std::string>(3, "There are no matching records!"));
}

TEST_F(ScheduleSearchTest, AHundredRecordsATickWithPercentagesAndCountFound) {
    // 250 tasks, every fifth one named "Fifth", so 50 of them match "fif".
    for (int id = 1; id <= 250; ++id) add({id, id % 5 == 0 ? "Fifth" : "Other"});
    const auto c = criteria({{sch::Description, M::Contains}},
                            [](Record& r) { r.setText(sch::Description, "fif"); });
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 50u);
    const auto& run = progress.runs.back();
    EXPECT_EQ(run.look.text, "Searching for Matching Records");
    // Records are read a hundred per tick, so 250 records take three ticks reaching 100, 200 and
    // 250. These show as 40%, 80% and 100%, padded to the same width.
    EXPECT_EQ(run.ticks, 3);
    EXPECT_EQ(run.percents,
              (std::vector<std::string>{" 40% Completed", " 80% Completed", "100% Completed"}));
    EXPECT_EQ(run.lastCount, "50 Found");
}

TEST_F(ScheduleSearchTest, CancelKeepsTheTagsAlreadySet) {
    for (int id = 1; id <= 250; ++id) add({id, "Same"});
    const auto c = criteria({{sch::Description, M::Contains}},
                            [](Record& r) { r.setText(sch::Description, "same"); });
    // The runner cancels before the second step, so only the first hundred records are read and
    // tagged, and no message follows.
    progress.cancelAfterTicks = 1;
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 100u);
    EXPECT_TRUE(progress.runs.back().cancelled);
    EXPECT_EQ(selected().size(), 100u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ScheduleSearchTest, YearAndMonthFindTheirTasksThroughTheDateKey) {
    add({1, "Feb", dayCountOf(2025, 2, 28)});
    add({2, "Mar", dayCountOf(2025, 3, 1)});
    add({3, "Mar end", dayCountOf(2025, 3, 31)});
    add({4, "Apr", dayCountOf(2025, 4, 1)});
    add({5, "Last March", dayCountOf(2024, 3, 10)});
    auto c = criteria({{sch::Date, M::YearMonth}},
                      [](Record& r) { r.setNumber(sch::Date, dayCountOf(2025, 3, 15)); });
    // The date key starts at 1 March 2025, so tasks 1 and 5 lie before it. Tasks 2 and 3 are read,
    // and task 4 on 1 April stops the scan, making three reads.
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 2u);
    EXPECT_EQ(selected(), (std::set<int>{2, 3}));
    EXPECT_EQ(search.lastScan()->read(), 3u);
    // Every March: the whole table is read.
    c.setField({sch::Date, SearchFieldType::Date, M::MonthOfYear, {}, 0});
    prompter.answers = {button::kYes};
    EXPECT_EQ(*runToCompletion(search.markMatches(c, SearchAction::Select)), 3u);
    EXPECT_EQ(selected(), (std::set<int>{2, 3, 5}));
    // MonthOfYear cannot use a key, so all five tasks are read, and March of 2024 matches as well
    // as March of 2025.
    EXPECT_EQ(search.lastScan()->read(), 5u);
}

}  // namespace
}  // namespace chronoly
