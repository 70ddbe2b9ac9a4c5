// The schedule search on a full Schedule table in a real SM.KDB: a
// "Begins with" description search, which the description key drives from
// the criterion to the first description past it, against the same search
// made as "Contains", which no key can drive and so reads every record in
// physical order. The sample descriptions start with the searched phrase
// wherever they hold it, so both find the same tasks; each run steps
// through every match as an Edit run does, so nothing is written.
//
// Then the browser's "Selected" tab: its first page of tagged tasks, read
// through the date key with each record asked of the tag table, against
// the first page of "All by Date", which keeps every record it reads, and
// a page that keeps nothing (the whole table read through the key). With
// the few tags spread over the whole table, the "Selected" page reads it
// all. Then the tab as it reads now, walking the tags and fetching each
// tagged task: each list step (first page, a page down, the end, shown
// again, dragging the scroll bar, a typed character) with the scroll
// position it shows, for the few tags, for as many as it walks, and for
// more, where it reads through the key again.
//
//   bench_search [--tasks N] [--runs N] [--dir DIR]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "lists/keyed_view.h"
#include "lists/marked_view.h"
#include "runtime/prompter.h"
#include "sample_tasks.h"
#include "search/schedule_search.h"
#include "store/records/record_store.h"

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using namespace bench;
using Clock = std::chrono::steady_clock;

struct Options {
    std::size_t tasks = 100000;
    std::size_t runs = 5;
    std::string dir;
};

void usage(std::FILE* to) {
    std::fprintf(to, "usage: bench_search [--tasks N] [--runs N] [--dir DIR]\n");
}

bool parseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tasks" && hasValue && parseCount(argv[++i], 100, 10000000, &o->tasks)) {
        } else if (arg == "--runs" && hasValue && parseCount(argv[++i], 1, 1000, &o->runs)) {
        } else if (arg == "--dir" && hasValue) {
            o->dir = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

constexpr const char* kPhrase = "back up project files";

struct Result {
    std::vector<double> seconds;
    std::uint32_t read = 0;
    std::uint32_t found = 0;
    int key = -2;
};

class Bench {
public:
    Bench() : registry_(realFileSystem()), store_(prompter_, registry_) {}

    int run(const Options& options) {
        const auto opened = runToCompletion(store_.useTable(store_.schedule()));
        if (!opened->opened) fail("Cannot open the schedule");
        const auto start = Clock::now();
        fill(options.tasks);
        const std::chrono::duration<double> took = Clock::now() - start;
        std::printf("%zu tasks written in %.1f s\n", options.tasks, took.count());

        const Result keyed = measure(MatchType::BeginsWith, options.runs);
        const Result physical = measure(MatchType::Contains, options.runs);
        if (keyed.found != physical.found || keyed.found == 0) {
            fail("The two searches disagree: " + std::to_string(keyed.found) + " and " +
                 std::to_string(physical.found) + " found");
        }
        if (keyed.key != sch::KeyTaskName || physical.key != -1) {
            fail("The searches did not read as intended");
        }
        const double k = median(keyed.seconds);
        const double p = median(physical.seconds);
        std::printf("%-44s %9s %7s %12s\n", "search (median of runs)", "read", "found", "seconds");
        std::printf("%-44s %9u %7u %12.4f\n", "\"Begins with\" description, description key",
                    keyed.read, keyed.found, k);
        std::printf("%-44s %9u %7u %12.4f\n", "\"Contains\" description, physical order",
                    physical.read, physical.found, p);
        std::printf("physical / key-driven: %.1fx the time, %.1fx the records read\n", p / k,
                    static_cast<double>(physical.read) / keyed.read);
        measurePages(options.tasks, options.runs);
        store_.releaseTable(store_.schedule());
        return 0;
    }

private:
    void fill(std::size_t count) {
        Random random(20261213);
        Table& table = store_.schedule();
        constexpr std::size_t kBatch = 1000;
        for (std::size_t at = 0; at < count; at += kBatch) {
            if (!store_.beginTransaction({&table})) fail("Cannot begin a transaction");
            for (std::size_t i = at; i < std::min(count, at + kBatch); ++i) {
                Record rec = table.newRecord();
                fillSampleTask(rec, static_cast<std::int32_t>(i + 1), random, 20, 60);
                rec.setNumber(sch::Date, dayCountOf(2026, 1, 1) + random.below(365));
                rec.setNumber(sch::Time, anyTime(random));
                if (!table.add(rec)) fail("Cannot add a task: " + store_.error().text);
            }
            if (!store_.commit()) fail("Cannot commit");
        }
    }

    Result measure(MatchType match, std::size_t runs) {
        Record typed(scheduleTable());
        typed.setText(sch::Description, kPhrase);
        SearchCriteria criteria(typed);
        criteria.setField({sch::Description, SearchFieldType::String, match, {}, 0});
        ImmediateProgressRunner progress;
        TagService tags(store_, progress);
        Result result;
        for (std::size_t run = 0; run < runs; ++run) {
            ScheduleSearch search({store_, tags, progress});
            std::uint32_t found = 0;
            const auto start = Clock::now();
            for (auto m = *runToCompletion(search.firstMatch(criteria)); m;
                 m = *runToCompletion(search.nextMatch())) {
                ++found;
            }
            const std::chrono::duration<double> took = Clock::now() - start;
            result.seconds.push_back(took.count());
            result.read = search.lastScan()->read();
            result.found = found;
            result.key = search.lastScan()->plan().key;
        }
        return result;
    }

    // The first page of "Selected" (tags spread over the table) against the
    // first page of "All by Date".
    void measurePages(std::size_t tasks, std::size_t runs) {
        constexpr int kPageRows = 25;
        constexpr std::uint32_t kTags = kPageRows;
        ImmediateProgressRunner progress;
        TagService tags(store_, progress);
        for (std::uint32_t i = 0; i < kTags; ++i) {
            const auto number = static_cast<std::uint32_t>(1 + i * (tasks / kTags));
            if (!*runToCompletion(tags.setTag(kScheduleTags, number, std::to_string(number)))) {
                fail("Cannot set a tag");
            }
        }
        // As View Schedule does while it is open.
        if (!runToCompletion(store_.useTable(store_.tagFile()))->opened) {
            fail("Cannot open the tag table");
        }
        const RecordFilter selected = [&tags](const Record& r) {
            return r.origin() && tags.isTaggedNow(kScheduleTags, r.origin()->recordNumber);
        };
        const auto page = [&](const RecordFilter& filter, std::size_t* rows) {
            std::vector<double> seconds;
            for (std::size_t run = 0; run < runs; ++run) {
                KeyedView view(store_.schedule(), ViewOrder{sch::KeyDate, filter});
                const auto start = Clock::now();
                if (!view.first(kPageRows)) fail("Cannot read a page");
                const std::chrono::duration<double> took = Clock::now() - start;
                seconds.push_back(took.count());
                *rows = view.rows().size();
            }
            return median(seconds);
        };
        std::size_t selectedRows = 0;
        std::size_t allRows = 0;
        std::size_t noRows = 0;
        const double s = page(selected, &selectedRows);
        const double a = page({}, &allRows);
        // What reading the whole table through the key costs by itself.
        const double n = page([](const Record&) { return false; }, &noRows);
        store_.releaseTable(store_.tagFile());
        if (selectedRows != kTags || allRows != kPageRows || noRows != 0) {
            fail("A page is not as expected");
        }
        std::printf("%-44s %9s %7s %12s\n", "first page (median of runs)", "", "rows", "seconds");
        std::printf("%-44s %9s %7zu %12.4f\n", "\"Selected\", date key, tag asked per record", "",
                    selectedRows, s);
        std::printf("%-44s %9s %7zu %12.4f\n", "\"All by Date\", date key", "", allRows, a);
        std::printf("%-44s %9s %7zu %12.4f\n", "date key, a filter that keeps nothing", "", noRows,
                    n);
        std::printf("Selected / All by Date: %.1fx the time\n", s / a);

        // The same tags, walked, then more of them: as many as it walks,
        // each time against reading through the key, and beyond.
        std::printf("%-44s %9s %7s %12s\n", "\"Selected\", list steps (median of runs)", "tags",
                    "rows", "seconds");
        measureSteps(tags, runs, kMostWalkedMarks);
        std::size_t next = 0;  // numbers far apart, each tagged once
        for (const std::size_t level : {std::size_t{500}, kMostWalkedMarks, std::size_t{10000}}) {
            // At most every other task, so that a small schedule can have them.
            const std::size_t more = std::min(level, tasks / 2);
            // Some may be tagged already: count again until there are enough.
            for (std::size_t have = tagCount(tags); have < more; have = tagCount(tags)) {
                for (; have < more; ++have, ++next) {
                    const auto number = static_cast<std::uint32_t>(1 + (next * 7919) % tasks);
                    if (!*runToCompletion(
                            tags.setTag(kScheduleTags, number, std::to_string(number)))) {
                        fail("Cannot set a tag");
                    }
                }
            }
            measureSteps(tags, runs, kMostWalkedMarks);
            if (more <= kMostWalkedMarks) measureSteps(tags, runs, 0);
        }
    }

    std::size_t tagCount(TagService& tags) {
        if (!runToCompletion(store_.useTable(store_.tagFile()))->opened) {
            fail("Cannot open the tag table");
        }
        const auto walked = tags.taggedNow(kScheduleTags, SIZE_MAX);
        store_.releaseTable(store_.tagFile());
        return walked ? walked->size() : 0;
    }

    // Each step as the list makes it: the read, then the scroll position
    // of the highlighted row.
    void measureSteps(TagService& tags, std::size_t runs, std::size_t mostWalked) {
        const std::size_t tagged = tagCount(tags);
        constexpr int kPageRows = 25;
        if (!runToCompletion(store_.useTable(store_.tagFile()))->opened) {
            fail("Cannot open the tag table");
        }
        const Marks marks{
            [&tags](const Record& r) {
                return r.origin() && tags.isTaggedNow(kScheduleTags, r.origin()->recordNumber);
            },
            [&tags](std::size_t most) { return tags.taggedNow(kScheduleTags, most); }};
        MarkedView view(store_.schedule(), sch::KeyDate, marks, mostWalked);
        struct Step {
            const char* what;
            std::function<bool(MarkedView&)> read;
            bool last;  // the highlight on the last row
        };
        const Step steps[] = {
            {"first page", [](MarkedView& v) { return v.first(kPageRows); }, false},
            {"a page down",
             [](MarkedView& v) {
                 int moved = 0;
                 return v.scroll(kPageRows, &moved);
             },
             true},
            {"the end", [](MarkedView& v) { return v.last(kPageRows); }, true},
            {"shown again", [](MarkedView& v) { return v.refresh(kPageRows); }, true},
            {"scroll bar dragged to 50", [](MarkedView& v) { return v.toStep(50, kPageRows); },
             false},
            {"a typed character", [](MarkedView& v) { return v.locate('1', 0, kPageRows) >= 0; },
             false},
        };
        for (const Step& step : steps) {
            std::vector<double> seconds;
            for (std::size_t run = 0; run < runs; ++run) {
                if (!view.first(kPageRows)) fail("Cannot read a page");
                const auto start = Clock::now();
                if (!step.read(view)) fail(std::string("Cannot read: ") + step.what);
                if (!view.empty()) view.stepOf(step.last ? view.rows().size() - 1 : 0);
                const std::chrono::duration<double> took = Clock::now() - start;
                seconds.push_back(took.count());
            }
            const std::string what = std::string(step.what) + (view.walked() ? "" : ", key read");
            std::printf("%-44s %9zu %7zu %12.4f\n", what.c_str(), tagged, view.rows().size(),
                        median(seconds));
        }
        store_.releaseTable(store_.tagFile());
    }

    DefaultAnswerPrompter prompter_;
    RecordFileRegistry registry_;
    RecordStore store_;
};

}  // namespace
}  // namespace chronoly

int main(int argc, char** argv) {
    chronoly::Options options;
    if (!chronoly::parseOptions(argc, argv, &options)) {
        chronoly::usage(stderr);
        return 2;
    }
    try {
        const std::filesystem::path previous = std::filesystem::current_path();
        chronoly::bench::WorkDir dir(options.dir, "chronoly-bench-search");
        // Tags left by an earlier run in the same folder would change what
        // the "Selected" pages read.
        std::filesystem::remove(dir.path() / "SM.KDB");
        std::filesystem::remove(dir.path() / "TagFile_.KDB");
        std::filesystem::current_path(dir.path());
        chronoly::Bench bench;
        const int code = bench.run(options);
        std::filesystem::current_path(previous);
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search: %s\n", e.what());
        return 1;
    }
}
