#pragma once
// The large schedule the browser benchmarks list, and their options:
// sample tasks in the Schedule table of SM.KDB, dated from a month before
// today to two years after, some disabled, some to skip their next time,
// written in transactions of a thousand tasks.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bench_support.h"
#include "runtime/prompter.h"
#include "sample_tasks.h"
#include "store/file/file_io.h"
#include "store/records/record_store.h"

namespace chronoly::bench {

// Answers every question with its default button: a benchmark has nobody
// to ask.
class SilentPrompter final : public Prompter {
public:
    void show(const Message& m, std::function<void(int)> answered) override {
        answered(m.defaultButton);
    }
};

// The options of the browser benchmarks: --tasks N, --runs N and
// --dir FOLDER (where SM.KDB is made; a new folder that goes again without).
struct BrowserBenchOptions {
    std::size_t tasks = 100000;
    std::size_t runs = 15;
    std::string dir;
};

inline BrowserBenchOptions parseBrowserBenchOptions(int argc, char** argv,
                                                    BrowserBenchOptions options,
                                                    const std::string& program) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tasks" && i + 1 < argc) {
            if (!parseCount(argv[++i], 1, 1000000, &options.tasks)) fail("--tasks: 1 to 1000000");
        } else if (a == "--runs" && i + 1 < argc) {
            if (!parseCount(argv[++i], 1, 1000, &options.runs)) fail("--runs: 1 to 1000");
        } else if (a == "--dir" && i + 1 < argc) {
            options.dir = argv[++i];
        } else {
            fail("usage: " + program + " [--tasks N] [--runs N] [--dir FOLDER]");
        }
    }
    return options;
}

// Makes SM.KDB anew in the current folder holding `tasks` sample tasks.
inline void makeBrowserSchedule(std::size_t tasks, DayCount today) {
    std::filesystem::remove("SM.KDB");
    SilentPrompter prompter;
    RecordFileRegistry registry(realFileSystem());
    RecordStore store(prompter, registry);
    Table& schedule = store.schedule();
    const std::optional<OpenOutcome> opened = runToCompletion(store.useTable(schedule));
    if (!opened || !opened->opened) fail("Cannot open " + schedule.name());
    Random random(20261213);
    for (std::size_t at = 0; at < tasks; at += 1000) {
        if (!store.beginTransaction({&schedule})) fail("Beginning a transaction");
        for (std::size_t i = at; i < std::min(tasks, at + 1000); ++i) {
            Record rec(scheduleTable());
            fillSampleTask(rec, static_cast<std::int32_t>(i + 1), random, 60, 80);
            rec.setNumber(sch::Date, today - 30 + static_cast<DayCount>(random.below(2 * 365)));
            rec.setNumber(sch::Time, anyTime(random));
            rec.setFlag(sch::Disabled, random.chance(5));
            rec.setFlag(sch::SkipNextTime, random.chance(3));
            if (!schedule.add(rec)) fail("Adding a task");
        }
        if (!store.commit()) fail("Committing");
    }
    store.releaseTable(schedule);
}

}  // namespace chronoly::bench
