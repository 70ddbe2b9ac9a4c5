/*
 * Runs the report command. It picks a report definition by name, checks that --pdf names a file
 * and that the schedule file exists, and opens the report's table through a StoreSession. A
 * ReportRun is then started, ticked while it stays Reading, and finished; a Failed state ends the
 * command with the store's error. Only after that are the pages laid out from the run's details,
 * written as PDF, and the page and record counts printed.
 */
#include <QGuiApplication>
#include <memory>

#include "app/ctl/commands.h"
#include "app/ctl/schedule_store.h"
#include "reports/report_pages.h"
#include "reports/report_run.h"

namespace chronoly::ctl {

namespace {

// Any other name yields nullopt, and so does the empty name used when the operand is missing;
// runReport turns that into a usage error.
std::optional<ReportDefinition> reportNamed(std::string_view name) {
    if (name == "date") return scheduleByDateReport();
    if (name == "category") return scheduleByCategoryReport();
    if (name == "brief") return briefScheduleReport();
    if (name == "categories") return categoryListReport();
    if (name == "todo") return toDoListReport();
    return std::nullopt;
}

// Pages are drawn with the desktop's fonts, which need a GUI application,
// though no display: the offscreen platform serves.
std::unique_ptr<QGuiApplication> guiWithoutDisplay() {
    // If an application already exists, nothing is made and the existing one is used; the returned
    // null pointer destroys nothing.
    if (QGuiApplication::instance()) return nullptr;
    // The application takes the options it reads out of argv, so they are
    // laid out afresh for each one.
    static int argc;
    static char name[] = "chronolyctl";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[4];
    argc = 3;
    argv[0] = name;
    argv[1] = platformOption;
    argv[2] = offscreen;
    argv[3] = nullptr;
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int runReport(const CommandLine& line, const Clock& /*clock*/, std::ostream& out,
              std::ostream& err) {
    const std::string kind = line.operand(0).value_or("");
    std::optional<ReportDefinition> report = reportNamed(kind);
    if (!report) return usageError(*line.command, "unknown report '" + kind + "'", err);
    const std::optional<std::string> pdf = line.value("--pdf");
    if (!pdf || pdf->empty()) return usageError(*line.command, "--pdf FILE is required", err);
    const int present = requireScheduleFile(line, err);
    if (present != exit_code::kSuccess) return present;

    StoreSession session(err);
    Table& table = report->table(session.store());
    const int opened = session.use(line, table, err);
    if (opened != exit_code::kSuccess) return opened;

    ReportRun run(session.store(), std::move(*report));
    // A failed start is reported but does not end the command; only a Failed state after finish()
    // does.
    if (!run.start()) {
        err << "chronolyctl report: the view could not be opened (" << session.errorText()
            << "); reading on without it\n";
    }
    // Each tick reads on, and any state other than Reading ends the loop.
    while (run.tick() == ReportRun::State::Reading) {
    }
    run.finish();
    if (run.state() == ReportRun::State::Failed) {
        return failure(
            line,
            "cannot read the " + run.definition().tableName + " table: " + session.errorText(),
            err);
    }
    const std::unique_ptr<QGuiApplication> gui = guiWithoutDisplay();
    const std::vector<QPicture> pages = layOutPages(run.definition(), run.details());
    if (!writePdf(pages, QString::fromStdString(*pdf))) {
        return failure(line, "cannot write " + *pdf, err);
    }
    out << pages.size() << (pages.size() == 1 ? " page, " : " pages, ") << run.processed()
        << (run.processed() == 1 ? " record\n" : " records\n");
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
