#pragma once
// The large schedule the browser benchmarks list: `tasks` sample tasks in
// the Schedule table of SM.KDB in the current folder, dated from a month
// before `today` to a year after, some disabled, some to skip their next
// time. Written in transactions of a thousand tasks.

#include <cstddef>
#include <functional>

#include "bench_support.h"
#include "runtime/prompter.h"
#include "sample_tasks.h"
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

inline void fillBrowserSchedule(RecordStore& store, std::size_t tasks, DayCount today) {
    Table& schedule = store.schedule();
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
}

}  // namespace chronoly::bench
