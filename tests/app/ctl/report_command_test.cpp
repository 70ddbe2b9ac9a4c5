// chronolyctl report: the pages written into a PDF file, read back as text
// with pdftotext, as a user reading the printout would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "app/ctl/task_test_support.h"

namespace chronoly::ctl {
namespace {

using testing::RunResult;

// Fixture for the report tests; it adds nothing to TaskCommandTest.
class ReportCommand : public testing::TaskCommandTest {};

// Returns the PDF's text from pdftotext's standard output, read 4096 bytes at a time. If the pipe
// cannot be opened, the result is empty and the callers' searches fail.
std::string pdfText(const std::string& pdf) {
    std::string text;
    const std::string command = "pdftotext -layout '" + pdf + "' -";
    // pclose is the deleter, so the pipe is closed on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return text;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
        text.append(buffer.data(), n);
    }
    return text;
}

// Each of `wanted` in `text`, in that order.
void expectInOrder(const std::string& text, const std::vector<std::string>& wanted) {
    // The search for each string starts just past the previous match; e.g. {"A", "B"} fails on "B
    // A".
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        const std::size_t found = text.find(w, at);
        // This ASSERT returns from this helper only, after reporting the missing string and the
        // full text.
        ASSERT_NE(found, std::string::npos)
            << "'" << w << "' missing after offset " << at << " in\n"
            << text;
        at = found + w.size();
    }
}

TEST_F(ReportCommand, TheScheduleByDateListsEveryTaskInDateOrderWithItsBoxes) {
    // Added out of date order; the report puts them in it.
    const std::array<std::pair<const char*, const char*>, 3> tasks = {{
        {"Water the plants", "2026-12-23"},
        {"Back up the disk", "2026-12-21"},
        {"Pay the rent", "2026-12-22"},
    }};
    for (const auto& [description, date] : tasks) {
        // Each task is added with --skip-next, which the report shows as "Skip Next Time".
        ASSERT_EQ(run({"add", "--description", description, "--date", date, "--time", "09:00",
                       "--skip-next"})
                      .code,
                  0);
    }
    const RunResult result = run({"report", "date", "--pdf", dir.file("date.pdf")});
    ASSERT_EQ(result.code, 0) << result.err;
    // The command's own summary gives the page count and the record count.
    EXPECT_EQ(result.out, "1 page, 3 records\n");
    const std::string text = pdfText(dir.file("date.pdf"));
    // The tasks were added 23rd, 21st, 22nd; the report must list them 21st, 22nd, 23rd.
    expectInOrder(
        text, {"Schedule", "Back up the disk", "Skip Next Time", "Pay the rent", "Water the plants",
               "Warn if not run on specified date", "Disabled", "Page 1"});
}

TEST_F(ReportCommand, EveryReportWritesItsTitleAndAnEmptyTableOnePage) {
    ASSERT_EQ(run({"add", "--description", "Only task"}).code, 0);
    // Each case gives the report kind, its title, and a line that must follow the title.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"category", "Schedule", "Only task"},
        {"brief", "Schedule in Brief", "Only task"},
        {"categories", "Category List", "Category"},
        {"todo", "To Do...", "Priority"},
    };
    for (const auto& [kind, title, line] : cases) {
        SCOPED_TRACE(kind);
        const std::string pdf = dir.file(std::string(kind) + ".pdf");
        const RunResult result = run({"report", kind, "--pdf", pdf});
        ASSERT_EQ(result.code, 0) << result.err;
        expectInOrder(pdfText(pdf), {title, line, "Page 1"});
    }
}

TEST_F(ReportCommand, AnUnknownReportOrAMissingFileIsAUsageError) {
    // An unknown kind and a missing --pdf are usage errors (2), while an absent schedule is a
    // failure (1).
    EXPECT_EQ(run({"report", "weekly", "--pdf", dir.file("x.pdf")}).code, 2);
    EXPECT_EQ(run({"report", "date"}).code, 2);
    // No schedule here at all: nothing is created.
    EXPECT_EQ(run({"report", "date", "--pdf", dir.file("x.pdf")}).code, 1);
}

}  // namespace
}  // namespace chronoly::ctl
