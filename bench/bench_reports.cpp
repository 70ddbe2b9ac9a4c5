// The schedule report by date on a large schedule: reading the table as the
// progress window does (25 records a tick), laying the bands out on pages
// (what the preview shows), and writing the pages into a PDF file. Prints
// the median of several runs of each step.
//
//   bench_reports [--tasks N] [--runs R]

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "bench_support.h"
#include "reports/report_pages.h"
#include "reports/report_run.h"
#include "runtime/prompter.h"
#include "sample_tasks.h"
#include "store/records/record_store.h"

namespace fs = std::filesystem;
using namespace chronoly;
using namespace chronoly::bench;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time this process used: on a busy machine the wall clock
// also counts the others' work.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void fillSchedule(RecordStore& store, std::size_t tasks) {
    Table& table = store.schedule();
    Random r(14);
    constexpr std::size_t kBatch = 500;
    for (std::size_t at = 0; at < tasks; at += kBatch) {
        if (!store.beginTransaction({&table})) fail("Cannot begin a transaction");
        // The inner bound stops the last batch at tasks: with 1200 tasks the batches cover 0–499,
        // 500–999 and 1000–1199, each in its own transaction, so no single commit holds the whole
        // schedule.
        for (std::size_t i = at; i < std::min(tasks, at + kBatch); ++i) {
            Record task = table.newRecord();
            // Task numbers start at 1, not 0.
            fillSampleTask(task, static_cast<std::int32_t>(i + 1), r, 20, 120);
            // The date is a fixed starting day plus an offset drawn by r.below(730), so tasks
            // spread over about two years of dates.
            task.setNumber(sch::Date, dayCountOf(2027, 1, 1) + static_cast<DayCount>(r.below(730)));
            task.setNumber(sch::Time, anyTime(r));
            if (!table.add(task)) fail("Cannot add a task");
        }
        if (!store.commit()) fail("Cannot commit");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t tasks = 10000;
    std::size_t runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        // Counts outside 1 to 1000000 for tasks, or 1 to 1000 for runs, and any unknown option,
        // fall through to the usage message and exit code 2.
        if (option == "--tasks" && parseCount(argv[i + 1], 1, 1000000, &tasks)) continue;
        if (option == "--runs" && parseCount(argv[i + 1], 1, 1000, &runs)) continue;
        std::cerr << "usage: bench_reports [--tasks N] [--runs R]\n";
        return 2;
    }
    // Qt gets its own argument list asking for the offscreen platform, so pages and the PDF can be
    // drawn without a display; QGuiApplication keeps references to argc and argv, so these must
    // outlive app.
    int qtArgc = 3;
    char name[] = "bench_reports";
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {name, platform, offscreen, nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    // The store opens its files relative to the current directory, so the process moves into the
    // work directory here and moves back before returning.
    const fs::path previous = fs::current_path();
    WorkDir dir("", "chronoly-bench-reports");
    fs::current_path(dir.path());
    DefaultAnswerPrompter prompter;
    RecordStore store(prompter);
    if (!runToCompletion(store.useTable(store.schedule()))->opened) fail("Cannot open SM.KDB");
    fillSchedule(store, tasks);

    std::vector<double> reading, layout, pdf, pageCounts, readingCpu, layoutCpu, pdfCpu;
    for (std::size_t run = 0; run < runs; ++run) {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        // Each run builds a new ReportRun, so every run reads the whole table again from its
        // start.
        ReportRun report(store, scheduleByDateReport());
        report.start();
        std::size_t ticks = 0;
        while (report.tick() == ReportRun::State::Reading) ++ticks;
        report.finish();
        // A report that stops early would make the timings meaningless, so the run aborts unless
        // every written task was processed.
        if (report.processed() != tasks) fail("The report did not read every task");
        reading.push_back(secondsSince(start));
        readingCpu.push_back(cpuSeconds() - cpu);

        start = Clock::now();
        cpu = cpuSeconds();
        const std::vector<QPicture> pages = layOutPages(report.definition(), report.details());
        layout.push_back(secondsSince(start));
        layoutCpu.push_back(cpuSeconds() - cpu);
        // Page counts are kept as doubles only so that median can take them like the timings.
        pageCounts.push_back(static_cast<double>(pages.size()));

        start = Clock::now();
        cpu = cpuSeconds();
        // Every run overwrites the same report.pdf; the size printed below is of the file the last
        // run wrote.
        if (!writePdf(pages, QString::fromStdString((dir.path() / "report.pdf").string())))
            fail("Cannot write the PDF file");
        pdf.push_back(secondsSince(start));
        pdfCpu.push_back(cpuSeconds() - cpu);
    }
    std::printf("schedule by date, %zu tasks, %.0f pages, median of %zu runs\n", tasks,
                median(pageCounts), runs);
    std::printf("                               wall clock   processor\n");
    std::printf("  reading (25 records a tick): %8.3f s  %8.3f s\n", median(reading),
                median(readingCpu));
    std::printf("  pages for the preview:       %8.3f s  %8.3f s\n", median(layout),
                median(layoutCpu));
    // The total is the sum of two medians, not the median of per-run sums.
    std::printf("  to the preview in all:       %8.3f s  %8.3f s\n",
                median(reading) + median(layout), median(readingCpu) + median(layoutCpu));
    std::printf("  PDF file written:            %8.3f s  %8.3f s (%s)\n", median(pdf),
                median(pdfCpu), humanBytes(fs::file_size(dir.path() / "report.pdf")).c_str());
    // The schedule is released while the work directory is still current.
    store.releaseTable(store.schedule());
    fs::current_path(previous);
    return 0;
}
