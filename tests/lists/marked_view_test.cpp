#include "lists/marked_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/date_time.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "store/records/record_store.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

constexpr int kPage = 5;

TimeValue at(int h, int m) { return timeValueOf(h, m, 0, 0); }

std::vector<std::uint32_t> numbers(const ListSource& source) {
    std::vector<std::uint32_t> out;
    for (const Record& r : source.rows()) out.push_back(r.origin()->recordNumber);
    return out;
}

// The schedule in memory, and marks kept as a set of record numbers.
class MarkedViewTest : public testing::Test {
protected:
    MarkedViewTest() { runToCompletion(store.useTable(store.schedule())); }

    Table& schedule() { return store.schedule(); }
    Record add(DayCount date, std::int32_t time) {
        Record task(scheduleTable());
        task.setNumber(sch::Id, ++lastId);
        task.setNumber(sch::Date, date);
        task.setNumber(sch::Time, time);
        EXPECT_TRUE(schedule().add(task));
        return task;
    }
    std::uint32_t numberOf(const Record& r) { return r.origin()->recordNumber; }
    void erase(const Record& task) {
        Record stored = schedule().newRecord();
        ASSERT_TRUE(schedule().reget(TableHandle::positionOf(task), stored));
        ASSERT_TRUE(schedule().erase());
    }
    Marks marks() {
        return {[this](const Record& r) { return r.origin() && marked.count(numberOf(r)) > 0; },
                [this](std::size_t most) -> std::optional<std::vector<std::uint32_t>> {
                    ++walks;
                    if (marked.size() > most) return std::nullopt;
                    return std::vector<std::uint32_t>(marked.begin(), marked.end());
                }};
    }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    testing_support::ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    std::set<std::uint32_t> marked;
    int walks = 0;
    std::int32_t lastId = 0;
};

// Every step of a list, made on the marked view by walking the marks, on
// the marked view reading through the key (more marks than it walks), and
// on the key's view with the mark as its filter: the three agree on the
// rows, on what each step answers and on the scroll position, also when
// marks change, marked tasks are deleted or move between steps.
TEST_F(MarkedViewTest, WalkingTheMarksListsWhatTheKeyWithTheMarkAsFilterLists) {
    const DayCount day = dayCountOf(2027, 3, 1);
    std::vector<Record> tasks;
    for (int i = 0; i < 120; ++i) {
        // Few dates and times, so that many tasks share their key value.
        tasks.push_back(add(day + (i * 7) % 15, at(9 + i % 2, 0)));
    }
    tasks.push_back(add(0, 0));  // no date nor time: the key leaves it out
    for (std::size_t i = 0; i < tasks.size(); i += 4) marked.insert(numberOf(tasks[i]));
    marked.insert(numberOf(tasks.back()));

    MarkedView walking(schedule(), sch::KeyDate, marks(), 1000);
    MarkedView scanning(schedule(), sch::KeyDate, marks(), 3);
    KeyedView keyed(schedule(), ViewOrder{sch::KeyDate, marks().marked});
    KeyedSource filtered(keyed);
    ListSource* const sources[] = {&walking, &scanning, &filtered};

    const auto position = [&](std::size_t i) { return TableHandle::positionOf(tasks[i]); };
    struct Step {
        const char* what;
        std::function<int(ListSource&)> step;
    };
    const Step steps[] = {
        {"first", [](ListSource& s) { return s.first(kPage); }},
        {"down 3",
         [](ListSource& s) {
             int m = 0;
             return s.scroll(3, &m) * 100 + m;
         }},
        {"down a page",
         [](ListSource& s) {
             int m = 0;
             return s.scroll(kPage, &m) * 100 + m;
         }},
        {"up 2",
         [](ListSource& s) {
             int m = 0;
             return s.scroll(-2, &m) * 100 + m;
         }},
        {"step 4", [](ListSource& s) { return s.stepOf(4); }},
        {"past the end",
         [](ListSource& s) {
             int m = 0;
             return s.scroll(500, &m) * 100 + m;
         }},
        {"last", [](ListSource& s) { return s.last(kPage); }},
        {"past the start",
         [](ListSource& s) {
             int m = 0;
             return s.scroll(-500, &m) * 100 + m;
         }},
        {"to step 30", [](ListSource& s) { return s.toStep(30, kPage); }},
        {"to step 95", [](ListSource& s) { return s.toStep(95, kPage); }},
        {"step 0", [](ListSource& s) { return s.stepOf(0); }},
        {"from a marked task",
         [&](ListSource& s) { return s.from(position(40), tasks[40], kPage); }},
        {"from an unmarked one",
         [&](ListSource& s) { return s.from(position(41), tasks[41], kPage); }},
        {"from one near the end",
         [&](ListSource& s) { return s.from(position(106), tasks[106], kPage); }},
        {"marks set and cleared, shown again",
         [&](ListSource& s) {
             marked.erase(numberOf(tasks[104]));
             marked.insert(numberOf(tasks[105]));
             const bool ok = s.refresh(kPage);
             marked.insert(numberOf(tasks[104]));
             marked.erase(numberOf(tasks[105]));
             return ok;
         }},
        {"a typed digit", [](ListSource& s) { return s.locate('7', 0, kPage); }},
        {"a typed letter", [](ListSource& s) { return s.locate('x', 2, kPage); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int walked = step.step(walking);
        EXPECT_EQ(step.step(scanning), walked);
        EXPECT_EQ(step.step(filtered), walked);
        EXPECT_EQ(numbers(scanning), numbers(walking));
        EXPECT_EQ(numbers(filtered), numbers(walking));
        EXPECT_EQ(walking.rows().size(), static_cast<std::size_t>(kPage));
        EXPECT_TRUE(walking.walked());
        EXPECT_FALSE(scanning.walked());
    }

    // A marked task deleted, another one moved to another day, while the
    // page shows them: shown again, and read on past where they were.
    for (ListSource* s : sources) ASSERT_TRUE(s->from(position(40), tasks[40], kPage));
    const std::vector<std::uint32_t> shown = numbers(walking);
    ASSERT_EQ(shown.front(), numberOf(tasks[40]));
    erase(tasks[40]);
    Record moved = schedule().newRecord();
    ASSERT_TRUE(schedule().reget(TableHandle::positionOf(tasks[44]), moved));
    moved.setNumber(sch::Date, day - 1);
    ASSERT_TRUE(schedule().put(moved));
    for (ListSource* s : sources) {
        SCOPED_TRACE(s == &walking ? "walking" : s == &scanning ? "scanning" : "filtered");
        ASSERT_TRUE(s->refresh(kPage));
        EXPECT_EQ(s->rowOf(position(40)), -1);
        EXPECT_EQ(s->rowOf(position(44)), -1);
        int by = 0;
        ASSERT_TRUE(s->scroll(-3, &by));
        EXPECT_EQ(numbers(*s), numbers(walking));
        EXPECT_EQ(s->stepOf(1), walking.stepOf(1));
    }
    for (ListSource* s : sources) {
        ASSERT_TRUE(s->first(kPage));
        EXPECT_EQ(numbers(*s).front(), numberOf(tasks[44]));
    }
}

TEST_F(MarkedViewTest, MarksOfEqualDatesArePagedInTheKeysOrderAndDeletedTasksAreSkipped) {
    const DayCount day = dayCountOf(2027, 5, 4);
    std::vector<std::uint32_t> same;
    for (int i = 0; i < 12; ++i) {
        add(day + 1, at(8, 0));  // unmarked, between the marked ones
        const Record task = add(day, at(8, 0));
        marked.insert(numberOf(task));
        same.push_back(numberOf(task));
    }
    const Record gone = add(day - 1, at(8, 0));
    marked.insert(numberOf(gone));
    erase(gone);

    MarkedView view(schedule(), sch::KeyDate, marks());
    ASSERT_TRUE(view.first(kPage));
    // One row at a time, as far as it goes (and no further than there are
    // tasks, should it never stop).
    std::vector<std::uint32_t> seen = numbers(view);
    for (int moved = 1, left = 30; moved == 1 && left > 0; --left) {
        ASSERT_TRUE(view.scroll(1, &moved));
        if (moved == 1) seen.push_back(numbers(view).back());
    }
    // Each once, in the order of their record numbers, the deleted one's
    // mark passed over.
    EXPECT_EQ(seen, same);
    std::vector<std::uint32_t> back = numbers(view);
    for (int moved = 1, left = 30; moved == 1 && left > 0; --left) {
        ASSERT_TRUE(view.scroll(-1, &moved));
        if (moved == 1) back.insert(back.begin(), numbers(view).front());
    }
    EXPECT_EQ(back, same);
    EXPECT_TRUE(view.walked());
}

TEST_F(MarkedViewTest, EveryReadAsksForTheMarksAfreshAndAnEmptyListLocatesNothing) {
    const DayCount day = dayCountOf(2027, 1, 10);
    const Record a = add(day, at(9, 0));
    const Record b = add(day + 1, at(9, 0));
    MarkedView view(schedule(), sch::KeyDate, marks());
    ASSERT_TRUE(view.first(kPage));
    EXPECT_TRUE(view.empty());
    // Typing on an empty list is no failure, neither here nor on the key.
    EXPECT_EQ(view.locate('5', -1, kPage), 0);
    KeyedView keyed(schedule(), ViewOrder{sch::KeyDate, marks().marked});
    KeyedSource filtered(keyed);
    EXPECT_EQ(filtered.locate('5', -1, kPage), 0);

    // Another copy marks a task: the next redisplay shows it.
    marked.insert(numberOf(b));
    const int before = walks;
    ASSERT_TRUE(view.refresh(kPage));
    EXPECT_EQ(walks, before + 1);
    EXPECT_EQ(numbers(view), std::vector<std::uint32_t>{numberOf(b)});
    marked.insert(numberOf(a));
    marked.erase(numberOf(b));
    ASSERT_TRUE(view.refresh(kPage));
    EXPECT_EQ(numbers(view), std::vector<std::uint32_t>{numberOf(a)});
}

}  // namespace
}  // namespace chronoly
