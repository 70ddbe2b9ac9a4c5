// A long run of the scheduler: timer passes on a real SM.KDB with a clock
// that moves a minute per pass, over 100 tasks of every schedule type that
// keep coming due, with the daily history purge at work. It checks what a
// long-running copy must keep true and prints the figures behind it:
//
//   - memory: the resident size after warming up and at the end (checked
//     in runs of 11520 passes or more);
//   - the file: its size at the start, at the end, and of a fresh file
//     holding the same records (the end may be at most 3 times that);
//   - the file is sound (the check chronolyctl check makes);
//   - the history holds exactly the occurrences performed and not yet
//     purged.
//
//   bench_soak [--passes N] [--dir DIR]
//
// It exits with 1 when a check fails, so a short run serves as a test.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench_support.h"
#include "engine/scheduler.h"
#include "quiet_desktop.h"
#include "runtime/clock.h"
#include "runtime/date_time.h"
#include "runtime/prompter.h"
#include "runtime/task.h"
#include "sample_tasks.h"
#include "store/file/file_check.h"
#include "store/file/file_io.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"
#include "store/records/record_store.h"

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr int kTasks = 100;
constexpr std::int32_t kHistoryExpiresDays = 1;
constexpr std::int64_t kOneMinute = 6000;
const DayCount kStart = dayCountOf(2026, 3, 2);

std::uintmax_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uintmax_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
}

// Task i of the hundred: the schedule types in turn, each set so that it
// comes due again and again within days.
Record soakTask(int i, Random& r) {
    using namespace sch;
    Record rec(schedule1Table());
    fillSampleTask(rec, i + 1, r, 20, 40);
    rec.setText(TaskType, "Run Program");
    rec.setFlag(Warn, false);
    rec.setFlag(UserSkip, false);
    rec.setNumber(Date, kStart - 3 + static_cast<DayCount>(r.below(4)));
    rec.setNumber(Time, anyTime(r));
    for (int day = Sunday; day <= Saturday; ++day) rec.setFlag(day, true);
    for (int ordinal = Every1st; ordinal <= EveryLast; ++ordinal) rec.setFlag(ordinal, true);
    rec.setNumber(Every, 1);
    static constexpr const char* kKinds[] = {"Custom", "Custom",       "Custom",  "Day of Week",
                                             "Custom", "Day of Month", "Monthly", "Yearly",
                                             "Custom", "Once"};
    const std::string kind = kKinds[i % 10];
    rec.setText(ScheduleType, kind);
    if (kind == "Custom") {
        const bool minutes = i % 3 != 0;
        rec.setText(EveryType, minutes ? "minute(s)" : "hour(s)");
        rec.setNumber(Every, minutes ? 20 + r.below(100) : 1 + r.below(6));
    }
    return rec;
}

class Launcher final : public ProgramLauncher {
public:
    explicit Launcher(Table& schedule) : schedule_(schedule) {}
    // The occurrence was recorded before it is performed: its history
    // record is the newest, and keeps the occurrence's day. Occurrences
    // are counted by that day, as the purge removes them.
    Task<int> runTaskProgram(std::int32_t, std::string, std::string) override {
        Record newest = schedule_.newRecord();
        if (!schedule_.positionByKey(sch::KeyId) || !schedule_.previous(newest)) {
            fail("Cannot read the newest history record");
        }
        ++performedOn[static_cast<DayCount>(newest.number(sch::Date))];
        ++performed;
        co_return 33;
    }
    std::map<DayCount, std::uint64_t> performedOn;
    std::uint64_t performed = 0;

private:
    Table& schedule_;
};

std::uintmax_t fileSize(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// The size of SM.KDB written afresh with the records `schedule` holds now.
std::uintmax_t freshSize(Table& schedule, const fs::path& dir) {
    fs::create_directories(dir);
    TableLayout layout = scheduleTable();
    layout.declaredName = (dir / "SM\\!Schedule").string();
    RecordFileRegistry registry(realFileSystem());
    TableHandle fresh(layout, registry);
    if (!fresh.create().ok() || !fresh.open().ok()) fail("Cannot make a fresh file");
    TableHandle* tables[] = {&fresh};
    if (!registry.beginTransaction(tables, std::chrono::seconds(5)).ok()) fail("No transaction");
    Record r = schedule.newRecord();
    schedule.positionByKey(-1);
    while (schedule.next(r)) {
        Record copy(layout);
        copy.copyByName(r);
        if (!fresh.add(copy).ok()) fail("Cannot copy a record");
    }
    if (!registry.commitTransaction().ok()) fail("Cannot commit the fresh file");
    fresh.close();
    return fileSize(dir / "SM.KDB");
}

int run(std::size_t passes, const std::string& requestedDir) {
    WorkDir dir(requestedDir, "chronoly-soak");
    if (::chdir(dir.path().c_str()) != 0) fail("Cannot enter " + dir.path().string());
    DefaultAnswerPrompter prompter;
    RecordFileRegistry registry(realFileSystem());
    RecordStore store(prompter, registry);
    for (Table* t : {&store.history(), &store.schedule1(), &store.scripting(), &store.schedule()}) {
        const std::optional<OpenOutcome> opened = runToCompletion(store.useTable(*t));
        if (!opened || !opened->opened) fail("Cannot open " + t->name());
    }
    Random random(16);
    for (int i = 0; i < kTasks; ++i) {
        Record task = soakTask(i, random);
        if (!store.schedule1().add(task)) fail("Cannot add task " + std::to_string(i + 1));
    }
    prompter.shown.clear();
    const std::uintmax_t startSize = fileSize(dir.path() / "SM.KDB");

    SettableClock clock(Moment{kStart, 1});
    NullFrame frame;
    NullSound sound;
    CountingMessageWindows messages;
    Launcher launcher(store.schedule());
    Scheduler scheduler({store, clock, prompter, frame, sound, messages, launcher, nullptr});
    scheduler.settings.historyExpires = kHistoryExpiresDays;

    // The file and the caches over it grow through the first days, until
    // the purge keeps pace with the occurrences; memory is compared from
    // the fourth day on, in runs long enough to have one.
    constexpr std::size_t kWarmUp = 4 * 1440;
    const bool longRun = passes >= 2 * kWarmUp;
    const std::size_t warmUp = longRun ? kWarmUp : passes / 4;
    std::uintmax_t warmRss = residentBytes(), largest = startSize;
    DayCount purgedOn = 0;
    const auto began = std::chrono::steady_clock::now();
    for (std::size_t pass = 1; pass <= passes; ++pass) {
        if (!runToCompletion(scheduler.timerEvent())) fail("A pass waited for an answer");
        if (scheduler.lastPurgeDate() != purgedOn) {
            // The day's purge ran after this pass's occurrence was recorded.
            purgedOn = scheduler.lastPurgeDate();
            std::erase_if(launcher.performedOn, [purgedOn](const auto& day) {
                return day.first + kHistoryExpiresDays < purgedOn;
            });
        }
        clock.advance(kOneMinute);
        largest = std::max(largest, fileSize(dir.path() / "SM.KDB"));
        if (pass == warmUp) warmRss = residentBytes();
        if (pass % 5000 == 0) {
            std::printf("pass %zu: %s resident, SM.KDB %s, %ju performed\n", pass,
                        humanBytes(residentBytes()).c_str(),
                        humanBytes(fileSize(dir.path() / "SM.KDB")).c_str(), launcher.performed);
            std::fflush(stdout);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::uintmax_t endRss = residentBytes();
    const std::uintmax_t endSize = fileSize(dir.path() / "SM.KDB");

    // What the purges have kept of the occurrences performed.
    std::uint64_t expected = 0;
    for (const auto& [day, count] : launcher.performedOn) expected += count;
    std::uint64_t history = 0;
    Record r = store.schedule().newRecord();
    store.schedule().positionByKey(-1);
    while (store.schedule().next(r)) history += r.flag(sch::Completed) && r.flag(sch::Disabled);
    const std::uintmax_t fresh = freshSize(store.schedule(), dir.path() / "fresh");
    for (Table* t : {&store.schedule(), &store.scripting(), &store.schedule1(), &store.history()}) {
        store.releaseTable(*t);
    }
    const CheckReport report = checkRecordFile(realFileSystem(), "SM.KDB");

    std::printf(
        "%zu passes over %d tasks in %.1f s (%.2f ms a pass); %ju occurrences performed\n"
        "resident: %s after %zu passes, %s at the end\n"
        "SM.KDB: %s at the start, %s at most, %s at the end; %s written afresh (%.2fx)\n"
        "history: %ju records, %ju expected; check: %s; messages shown: %zu\n",
        passes, kTasks, seconds, seconds * 1e3 / static_cast<double>(passes), launcher.performed,
        humanBytes(warmRss).c_str(), warmUp, humanBytes(endRss).c_str(),
        humanBytes(startSize).c_str(), humanBytes(largest).c_str(), humanBytes(endSize).c_str(),
        humanBytes(fresh).c_str(), static_cast<double>(endSize) / static_cast<double>(fresh),
        history, expected, report.sound() ? "sound" : report.faults.front().c_str(),
        prompter.shown.size());
    bool ok = true;
    auto require = [&ok](bool holds, const char* what) {
        if (!holds) std::printf("FAILED: %s\n", what);
        ok = ok && holds;
    };
    require(report.sound(), "the file is sound");
    require(history == expected, "the history holds exactly the occurrences performed");
    require(endSize <= 3 * fresh, "the file stays within 3 times a fresh one");
    require(!longRun || endRss <= warmRss + (2u << 20), "memory stays flat");
    require(prompter.shown.empty(), "no message was shown");
    require(launcher.performed > passes / 10, "occurrences keep coming due");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace chronoly

int main(int argc, char** argv) {
    std::size_t passes = 20000;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--passes" && i + 1 < argc &&
            chronoly::bench::parseCount(argv[i + 1], 10, 10'000'000, &passes)) {
            ++i;
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_soak [--passes N] [--dir DIR]\n");
            return 2;
        }
    }
    try {
        return chronoly::run(passes, dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_soak: %s\n", e.what());
        return 1;
    }
}
