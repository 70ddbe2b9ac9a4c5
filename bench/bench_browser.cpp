// What the schedule browser costs on a large schedule, step by step as the
// user takes them: opening on "All by Date" to its first page, one page
// down, jumping to the end, a typed-character locate, switching to "All by
// Category" (with a category picked, and with none picked yet as the
// window opens) and moving about in it, and opening on today's "Day
// Schedule". Each step reads
// through the list's KeyedView and formats the page's cells as the list
// shows them.
//
// The table lives in a real SM.KDB on the real file system. Figures are
// medians over several runs of each step.

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "browser_schedule.h"
#include "lists/keyed_view.h"
#include "runtime/prompter.h"
#include "sample_tasks.h"
#include "schedule/schedule_browser.h"
#include "store/file/file_io.h"
#include "store/layout/tables.h"
#include "store/records/record_store.h"

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kPageRows = 25;
const DayCount kToday = dayCountOf(2026, 3, 2);

// The cells a page shows.
std::size_t shownCells(const KeyedView& view, const ListColumns& columns) {
    std::size_t bytes = 0;
    for (const Record& r : view.rows()) {
        for (const ListColumn& c : columns) {
            bytes += c.text(r).size();
            if (c.icon) bytes += static_cast<std::size_t>(c.icon(r));
            if (c.colour && c.colour(r)) ++bytes;
        }
    }
    return bytes;
}

struct Step {
    const char* name;
    std::function<void(KeyedView&)> prepare;  // untimed
    std::function<bool(KeyedView&)> act;
};

int run(int argc, char** argv) {
    const BrowserBenchOptions options =
        parseBrowserBenchOptions(argc, argv, {100000, 15, {}}, "bench_browser");
    const std::size_t tasks = options.tasks;
    const std::size_t runs = options.runs;
    const fs::path previous = fs::current_path();
    WorkDir dir(options.dir, "chronoly-bench-browser");
    fs::current_path(dir.path());
    makeBrowserSchedule(tasks, kToday);

    SilentPrompter prompter;
    RecordFileRegistry registry(realFileSystem());
    RecordStore store(prompter, registry);
    Table& schedule = store.schedule();
    const std::optional<OpenOutcome> opened = runToCompletion(store.useTable(schedule));
    if (!opened || !opened->opened) fail("Cannot open " + schedule.name());
    std::printf("SM.KDB: %zu tasks, %s; pages of %d rows.\n\n", tasks,
                humanBytes(fs::file_size(dir.path() / "SM.KDB")).c_str(), kPageRows);

    const ListColumns columns = scheduleColumns();
    const auto order = [](ScheduleTab tab, const char* category) {
        return scheduleOrder({kToday, category, tab});
    };
    const auto onTab = [&](ScheduleTab tab, const char* category) {
        return [=](KeyedView& v) {
            v.setOrder(order(tab, category));
            v.first(kPageRows);
        };
    };
    const auto byDate = onTab(ScheduleTab::AllByDate, "");
    const auto byCategory = onTab(ScheduleTab::AllByCategory, "Reminders");
    const auto today = onTab(ScheduleTab::Day, "");
    const auto pageDown = [](KeyedView& v) {
        int moved = 0;
        return v.scroll(kPageRows, &moved);
    };
    const auto toEnd = [](KeyedView& v) { return v.last(kPageRows); };
    const auto toMiddle = [](KeyedView& v) { return v.toStep(50, kPageRows); };
    const auto switchTo = [&](ScheduleTab tab, const char* category) {
        return [=](KeyedView& v) {
            v.setOrder(order(tab, category));
            return v.first(kPageRows);
        };
    };
    const Step steps[] = {
        {"open All by Date, first page", {}, switchTo(ScheduleTab::AllByDate, "")},
        {"one page down", byDate, pageDown},
        {"jump to the end", byDate, toEnd},
        {"drag the scroll bar to the middle", byDate, toMiddle},
        {"typed-character locate ('7')", byDate,
         [&](KeyedView& v) { return v.locate('7', 0, kPageRows) >= 0; }},
        {"switch to All by Category (Reminders)", byDate,
         switchTo(ScheduleTab::AllByCategory, "Reminders")},
        {"switch to All by Category (none picked)", byDate,
         switchTo(ScheduleTab::AllByCategory, "")},
        {"by Category: one page down", byCategory, pageDown},
        {"by Category: jump to the end", byCategory, toEnd},
        {"by Category: drag the scroll bar to the middle", byCategory, toMiddle},
        {"by Category: typed-character locate ('7')", byCategory,
         [&](KeyedView& v) { return v.locate('7', 0, kPageRows) >= 0; }},
        {"open Day Schedule (today)", {}, switchTo(ScheduleTab::Day, "")},
        {"Day Schedule: jump to the end", today, toEnd},
    };
    std::printf("%-48s %5s %11s %11s %11s\n", "step", "runs", "median", "p90", "min");
    for (const Step& step : steps) {
        std::vector<double> seconds;
        for (std::size_t i = 0; i < runs; ++i) {
            KeyedView view(schedule, {sch::KeyDate});
            if (step.prepare) step.prepare(view);
            const auto start = Clock::now();
            if (!step.act(view)) fail(std::string(step.name) + ": a read failed");
            volatile std::size_t shown = shownCells(view, columns);
            (void)shown;
            const std::chrono::duration<double> took = Clock::now() - start;
            seconds.push_back(took.count());
        }
        std::printf("%-48s %5zu %11s %11s %11s\n", step.name, seconds.size(),
                    humanTime(median(seconds)).c_str(), humanTime(percentile(seconds, 0.9)).c_str(),
                    humanTime(*std::min_element(seconds.begin(), seconds.end())).c_str());
    }
    store.releaseTable(schedule);
    std::error_code ec;
    fs::current_path(previous, ec);
    return 0;
}

}  // namespace
}  // namespace chronoly

int main(int argc, char** argv) {
    try {
        return chronoly::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_browser: %s\n", e.what());
        return 1;
    }
}
