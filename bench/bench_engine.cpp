// What the scheduler costs per timer event on a full Schedule table: the
// idle pass that finds nothing due (the one the desktop program makes every
// 2.5 seconds, all day), the pass that performs and moves one task, and the
// recurrence arithmetic alone for a task far behind.
//
// The tables live in a real SM.KDB on the real file system, as the desktop
// program's do, so the figures include the record file's reads and, for
// the performing pass, its syncs. Every pass is timed on its own and the
// figures are medians over many runs, so a busy neighbour on a shared
// machine shows in p90 rather than in the median.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "engine/recurrence.h"
#include "engine/scheduler.h"
#include "engine/scheduler_services.h"
#include "quiet_desktop.h"
#include "runtime/clock.h"
#include "runtime/date_time.h"
#include "runtime/prompter.h"
#include "runtime/task.h"
#include "sample_tasks.h"
#include "store/file/file_io.h"
#include "store/file/table_handle.h"
#include "store/layout/record.h"
#include "store/layout/tables.h"
#include "store/records/record_store.h"

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kAddBatch = 1000;
// Kept inside the expiry so that the day's purge scans the history records
// without removing any: the data set stays the same for every pass.
constexpr std::int32_t kHistoryExpiresDays = 90;
constexpr int kHistoryAgeDays = 60;

const DayCount kToday = dayCountOf(2026, 3, 2);
const TimeValue kNow = timeValueOf(12, 0, 0, 0);

// What a Schedule record is, in the shares a table that has been in use for
// a while shows: mostly tasks waiting for their day, some switched off, and
// the scheduler's own history records (disabled and completed copies).
enum class Kind { Waiting, Disabled, History };

struct Mix {
    std::size_t waiting = 0, warningToCome = 0, disabled = 0, history = 0;
};

void fillCommon(Record& rec, std::int32_t id, Random& r) {
    using namespace sch;
    fillSampleTask(rec, id, r, 60, 80);
    rec.setFlag(Alarm, r.chance(20));
    rec.setText(AlarmFile, rec.flag(Alarm) ? "/usr/share/sounds/chronoly/chime.wav" : "");
    rec.setFlag(Warn, r.chance(30));
    rec.setFlag(UserSkip, r.chance(5));
}

Record makeScheduleRecord(std::int32_t id, Random& r, Mix& mix) {
    using namespace sch;
    Record rec(schedule1Table());
    fillCommon(rec, id, r);
    const std::uint32_t roll = r.below(100);
    const Kind kind = roll < 10 ? Kind::History : roll < 15 ? Kind::Disabled : Kind::Waiting;
    const bool hasWarning = r.chance(30);
    if (kind == Kind::History) {
        ++mix.history;
        const DayCount date = kToday - 1 - static_cast<DayCount>(r.below(kHistoryAgeDays));
        rec.setNumber(Date, date);
        rec.setNumber(Time, anyTime(r));
        rec.setNumber(LastRunDate, date);
        rec.setNumber(LastRunTime, rec.number(Time));
        rec.setFlag(Disabled, true);
        rec.setFlag(Completed, true);
        // A task's warning is given before the task runs, so its history
        // copy carries the warning as given.
        if (hasWarning) {
            rec.setNumber(AdvanceWarnDate, date - 1 - static_cast<DayCount>(r.below(7)));
            rec.setNumber(AdvanceWarnTime, anyTime(r));
            rec.setFlag(AdvanceWarned, true);
        }
        return rec;
    }
    // Waiting tasks fall on the days ahead, at least ten days out so that
    // an advance warning of up to a week is still to come as well.
    const DayCount date = kToday + 10 + static_cast<DayCount>(r.below(2 * 365));
    rec.setNumber(Date, date);
    rec.setNumber(Time, anyTime(r));
    rec.setNumber(LastRunDate, date - 1 - static_cast<DayCount>(r.below(30)));
    rec.setNumber(LastRunTime, anyTime(r));
    rec.setFlag(SkipNextTime, r.chance(3));
    if (hasWarning) {
        rec.setNumber(AdvanceWarnDate, date - 1 - static_cast<DayCount>(r.below(7)));
        rec.setNumber(AdvanceWarnTime, anyTime(r));
    }
    if (kind == Kind::Disabled) {
        ++mix.disabled;
        rec.setFlag(Disabled, true);
    } else {
        ++mix.waiting;
        if (hasWarning) ++mix.warningToCome;
    }
    return rec;
}

Record makeHistoryRecord(std::int32_t id, Random& r) {
    Record task(schedule1Table());
    fillCommon(task, id, r);
    task.setNumber(sch::Date, kToday - 1 - static_cast<DayCount>(r.below(365)));
    task.setNumber(sch::Time, anyTime(r));
    Record rec(historyTable());
    rec.copyByName(task);
    rec.setFlag(his::Completed, true);
    return rec;
}

class NullLauncher final : public ProgramLauncher {
public:
    Task<int> runTaskProgram(std::int32_t, std::string, std::string) override { co_return 33; }
};

// ---- measuring ----

struct Sample {
    std::string name;
    std::vector<double> seconds;
};

// Runs `prepare` untimed and `body` timed, `runs` times or until `budget`
// has gone by (whichever comes first, but at least `minRuns` times).
Sample measure(std::string name, std::size_t runs, std::size_t minRuns, std::chrono::seconds budget,
               const std::function<void()>& prepare, const std::function<void()>& body) {
    Sample sample{std::move(name), {}};
    sample.seconds.reserve(runs);
    const auto deadline = Clock::now() + budget;
    while (sample.seconds.size() < runs) {
        if (sample.seconds.size() >= minRuns && Clock::now() > deadline) break;
        prepare();
        const auto start = Clock::now();
        body();
        const std::chrono::duration<double> took = Clock::now() - start;
        sample.seconds.push_back(took.count());
    }
    return sample;
}

// ---- options and the work directory ----

struct Options {
    std::size_t tasks = 100000;
    std::size_t runs = 0;  // 0: each measurement's own count
    std::string dir;
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: bench_engine [--tasks N] [--runs K] [--dir PATH]\n"
                 "  --tasks N   Schedule records in SM.KDB (default 100000)\n"
                 "  --runs K    at most K timed runs per measurement (default: 2000 idle\n"
                 "              passes, 300 performing passes, 300 advanceSchedule calls)\n"
                 "  --dir PATH  put SM.KDB in PATH and leave it there (default: a new\n"
                 "              temporary directory, removed at the end)\n");
}

bool parseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::size_t value = 0;
        if (arg == "--tasks" && hasValue && parseCount(argv[++i], 100, 10000000, &value)) {
            o->tasks = value;
        } else if (arg == "--runs" && hasValue && parseCount(argv[++i], 1, 1000000, &value)) {
            o->runs = value;
        } else if (arg == "--dir" && hasValue) {
            o->dir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else {
            return false;
        }
    }
    return true;
}

// The record store opens its tables in the current directory: the run
// moves into its folder and back out afterwards.
class EnteredWorkDir {
public:
    explicit EnteredWorkDir(const std::string& requested)
        : previous_(fs::current_path()), dir_(requested, "chronoly-bench-engine") {
        fs::remove(dir_.path() / "SM.KDB");
        fs::current_path(dir_.path());
    }
    ~EnteredWorkDir() {
        std::error_code ec;
        fs::current_path(previous_, ec);
    }
    const fs::path& path() const { return dir_.path(); }

private:
    fs::path previous_;
    WorkDir dir_;
};

// ---- the bench ----

class Bench {
public:
    explicit Bench(const Options& options)
        : options_(options),
          registry_(realFileSystem()),
          store_(prompter_, registry_),
          clock_(Moment{kToday, kNow}),
          scheduler_({store_, clock_, prompter_, frame_, sound_, messages_, launcher_, nullptr}) {
        scheduler_.settings.active = true;
        scheduler_.settings.historyExpires = kHistoryExpiresDays;
    }

    int run(const fs::path& dir) {
        for (Table* t : {&store_.history(), &store_.schedule1(), &store_.scripting()}) {
            const std::optional<OpenOutcome> opened = runToCompletion(store_.useTable(*t));
            if (!opened || !opened->opened) fail("Cannot open " + t->name() + ": " + errorText());
        }
        setUp();
        // Creating the missing tables may have told the user something; the
        // passes must start from a prompter that has shown nothing.
        prompter_.shown.clear();
        std::printf(
            "SM.KDB in %s: %zu Schedule records (%zu waiting, %zu of them with an advance "
            "warning to come; %zu disabled; %zu scheduler history records) + %zu History "
            "records, %s.\n"
            "Set-up: %s in %zu transactions of %zu records (median %s per transaction).\n\n",
            dir.c_str(), options_.tasks, mix_.waiting, mix_.warningToCome, mix_.disabled,
            mix_.history, historyCount(), humanBytes(fileSize(dir)).c_str(),
            humanTime(setUpSeconds_).c_str(), transactionSeconds_.size(), kAddBatch,
            humanTime(median(transactionSeconds_)).c_str());
        std::fflush(stdout);

        std::vector<Sample> samples;
        const double firstPass = firstPassOfTheDay();
        samples.push_back(idlePasses());
        samples.push_back(performingPasses());
        samples.push_back(advanceOverdue());

        std::printf("%-58s %7s %11s %11s %11s\n", "measurement", "runs", "median", "p90", "min");
        for (const Sample& s : samples) {
            std::printf("%-58s %7zu %11s %11s %11s\n", s.name.c_str(), s.seconds.size(),
                        humanTime(median(s.seconds)).c_str(),
                        humanTime(percentile(s.seconds, 0.9)).c_str(),
                        humanTime(*std::min_element(s.seconds.begin(), s.seconds.end())).c_str());
        }
        std::printf(
            "\nThe first pass of the day also purges history (a scan of the %zu disabled "
            "records, none expired): %s, one run.\n"
            "Each performing pass writes the moved task back and adds one history record in "
            "one commit (two syncs); the table grew by %zu history records meanwhile.\n",
            mix_.disabled + mix_.history, humanTime(firstPass).c_str(), performed_);
        return 0;
    }

private:
    std::string errorText() const {
        const ErrorState& e = store_.error();
        return std::to_string(e.code) + " " + e.text +
               (e.driverText.empty() ? "" : " (" + e.driverText + ")");
    }

    void check(bool ok, std::string_view what) const {
        if (!ok) fail(std::string(what) + ": error " + errorText());
    }

    static std::uintmax_t fileSize(const fs::path& dir) {
        std::error_code ec;
        const auto bytes = fs::file_size(dir / "SM.KDB", ec);
        return ec ? 0 : bytes;
    }

    std::size_t historyCount() const { return options_.tasks / 10; }

    template <class Make>
    void addInTransactions(Table& table, std::size_t count, Make&& make) {
        for (std::size_t at = 0; at < count; at += kAddBatch) {
            const auto start = Clock::now();
            check(store_.beginTransaction({&table}), "Beginning a transaction");
            for (std::size_t i = at, end = std::min(count, at + kAddBatch); i < end; ++i) {
                Record rec = make(static_cast<std::int32_t>(i + 1));
                check(table.add(rec), "Adding a record to " + table.name());
            }
            check(store_.commit(), "Committing a transaction");
            const std::chrono::duration<double> took = Clock::now() - start;
            transactionSeconds_.push_back(took.count());
        }
    }

    void setUp() {
        Random random(20260302);
        const auto start = Clock::now();
        addInTransactions(store_.schedule1(), options_.tasks,
                          [&](std::int32_t id) { return makeScheduleRecord(id, random, mix_); });
        addInTransactions(store_.history(), historyCount(),
                          [&](std::int32_t id) { return makeHistoryRecord(id, random); });
        const std::chrono::duration<double> took = Clock::now() - start;
        setUpSeconds_ = took.count();
    }

    void pass() {
        if (!runToCompletion(scheduler_.timerEvent())) fail("A timer pass did not run to its end");
    }

    // Nothing the idle passes must not do: ask, show, or write.
    void expectQuiet(std::string_view where) const {
        if (!prompter_.shown.empty()) {
            fail(std::string(where) + " asked \"" + prompter_.shown.front().text + "\"");
        }
        if (messages_.opened != performed_) fail(std::string(where) + " opened a message window");
    }

    double firstPassOfTheDay() {
        const auto start = Clock::now();
        pass();
        const std::chrono::duration<double> took = Clock::now() - start;
        if (scheduler_.lastPurgeDate() != kToday) fail("The first pass did not purge history");
        expectQuiet("The first pass");
        return took.count();
    }

    Sample idlePasses() {
        const std::size_t runs = options_.runs ? options_.runs : 2000;
        for (int i = 0; i < 10; ++i) pass();
        Sample s = measure(
            "timerEvent, nothing due", runs, std::min<std::size_t>(runs, 50),
            std::chrono::seconds(20), [] {}, [this] { pass(); });
        expectQuiet("An idle pass");
        return s;
    }

    // The task the performing passes perform: due a minute ago, a message
    // every day, with no warning, question or alarm that would ask the
    // prompter or touch anything beyond the table.
    Record dueTask(std::int32_t id) const {
        using namespace sch;
        Record rec(schedule1Table());
        rec.setNumber(Id, id);
        rec.setText(TaskType, "Display Message");
        rec.setText(Category, "Reminders");
        rec.setText(Description, "Daily stand-up reminder");
        rec.setText(sch::ScheduleType, "Custom");
        rec.setNumber(Every, 1);
        rec.setText(EveryType, "day(s)");
        rec.setMemo("Stand-up in the small meeting room in five minutes.");
        rearm(rec);
        return rec;
    }

    static void rearm(Record& rec) {
        rec.setNumber(sch::Date, kToday);
        rec.setNumber(sch::Time, kNow - kOneMinute);
    }

    Sample performingPasses() {
        Table& sch1 = store_.schedule1();
        const auto id = static_cast<std::int32_t>(options_.tasks + 1);
        Record task = dueTask(id);
        check(sch1.add(task), "Adding the due task");
        Record probe(schedule1Table());
        probe.setNumber(sch::Id, id);
        bool primed = false;
        // Puts the task back where it was before the last pass moved it,
        // after proving that the pass performed and moved it.
        const auto prepare = [&] {
            check(sch1.positionAtKeyValue(sch::KeyId, probe), "Positioning on SCH1:KEYID");
            check(sch1.next(task), "Reading the due task");
            if (task.number(sch::Id) != id) fail("The due task is gone");
            if (primed && task.number(sch::Date) != kToday + 1) {
                fail("A performing pass did not move the task on by a day");
            }
            primed = true;
            rearm(task);
            check(sch1.put(task), "Re-arming the due task");
        };
        const auto body = [&] {
            pass();
            ++performed_;
        };
        for (int i = 0; i < 3; ++i) {
            prepare();
            body();
        }
        const std::size_t runs = options_.runs ? options_.runs : 300;
        Sample s =
            measure("timerEvent, performs + moves a \"Display Message\" task", runs,
                    std::min<std::size_t>(runs, 20), std::chrono::seconds(60), prepare, body);
        prepare();
        expectQuiet("A performing pass");
        return s;
    }

    Sample advanceOverdue() {
        Record task(schedule1Table());
        task.setText(sch::ScheduleType, "Custom");
        task.setNumber(sch::Every, 1);
        task.setText(sch::EveryType, "minute(s)");
        task.setNumber(sch::Date, kToday - 365);
        task.setNumber(sch::Time, kNow);
        Record moved = task;
        std::int64_t landed = 0;
        const std::size_t runs = options_.runs ? options_.runs : 300;
        Sample s = measure(
            "advanceSchedule, 1-minute Custom task a year overdue", runs,
            std::min<std::size_t>(runs, 20), std::chrono::seconds(20), [&] { moved = task; },
            [&] {
                advanceSchedule(moved, kToday, kNow);
                landed += moved.number(sch::Date);
            });
        if (landed !=
            static_cast<std::int64_t>(kToday) * static_cast<std::int64_t>(s.seconds.size())) {
            fail("advanceSchedule did not land on today");
        }
        return s;
    }

    Options options_;
    DefaultAnswerPrompter prompter_;
    RecordFileRegistry registry_;
    RecordStore store_;
    SettableClock clock_;
    NullFrame frame_;
    NullSound sound_;
    CountingMessageWindows messages_;
    NullLauncher launcher_;
    Scheduler scheduler_;

    Mix mix_;
    double setUpSeconds_ = 0;
    std::vector<double> transactionSeconds_;
    std::uint64_t performed_ = 0;
};

int run(const Options& options) {
    EnteredWorkDir dir(options.dir);
    Bench bench(options);
    return bench.run(dir.path());
}

}  // namespace
}  // namespace chronoly

int main(int argc, char** argv) {
    chronoly::Options options;
    if (!chronoly::parseOptions(argc, argv, &options)) {
        chronoly::usage(stderr);
        return 2;
    }
    try {
        return chronoly::run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_engine: %s\n", e.what());
        return 1;
    }
}
