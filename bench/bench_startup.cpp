// How long the desktop program takes on a large schedule from being started
// to showing "View Schedule" with its first page painted, as it opens at
// start-up: on "Day Schedule" (the default) and on "All by Date" (with
// "Show full schedule initially").
//
// Each run is a fresh process: this program starts itself again as the
// desktop program on the offscreen platform, which notes the moment the
// browser's list was first painted with rows in it and then ends as the
// program ends. The time counted runs from before the process is started
// to that moment, so it holds loading the libraries, Qt's start, opening
// the record file, the frame and the browser. Figures are medians.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/desktop_program.h"
#include "bench_support.h"
#include "browser_schedule.h"
#include "runtime/clock.h"
#include "store/file/file_io.h"

extern char** environ;

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr const char* kChildFlag = "--shown-to";
// Set in the started copy: the file the moment goes to.
std::string shownFile;

std::int64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Watches the started program for the browser's list being painted with
// rows in it, notes the moment once that paint is done, and ends the
// program the way the session's end does.
class ShownWatch final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (noted_ || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* list = qobject_cast<QAbstractItemView*>(watched->parent());
        if (list == nullptr || list->objectName() != "list" ||
            list->window()->windowTitle() != "View Schedule" || list->model() == nullptr ||
            list->model()->rowCount() == 0) {
            return false;
        }
        noted_ = true;
        QTimer::singleShot(0, qApp, [] {
            std::ofstream(shownFile) << monotonicNanoseconds() << "\n";
            QCoreApplication::quit();
        });
        return false;
    }

private:
    bool noted_ = false;
};

}  // namespace

void watchForTheBrowser() {
    if (shownFile.empty()) return;
    qApp->installEventFilter(new ShownWatch(qApp));
    // A program that never shows the browser still ends.
    QTimer::singleShot(std::chrono::seconds(60), qApp, [] { QCoreApplication::quit(); });
}

namespace {

// Starts this program as the desktop program in `dir`; the seconds until
// the browser was painted, or a negative value when it never was.
double timeOneStart(const std::string& self, const fs::path& dir) {
    const fs::path shown = dir / "shown.txt";
    fs::remove(shown);
    std::vector<std::string> args = {self,        kChildFlag, shown.string(), "-platform",
                                     "offscreen", "-C",       dir.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::int64_t start = monotonicNanoseconds();
    // What the program says on stderr goes to a file beside the records.
    const std::string log = (dir / "chronoly.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) fail("Cannot start " + self);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::int64_t at = 0;
    std::ifstream in(shown);
    if (!(in >> at)) return -1;
    return static_cast<double>(at - start) / 1e9;
}

int run(int argc, char** argv) {
    const BrowserBenchOptions options =
        parseBrowserBenchOptions(argc, argv, {100000, 7, {}}, "bench_startup");
    const std::size_t tasks = options.tasks;
    const std::size_t runs = options.runs;
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path previous = fs::current_path();
    WorkDir dir(options.dir, "chronoly-bench-startup");
    fs::current_path(dir.path());
    makeBrowserSchedule(tasks, SystemClock().today());
    std::printf("SM.KDB: %zu tasks, %s.\n\n", tasks,
                humanBytes(fs::file_size(dir.path() / "SM.KDB")).c_str());
    std::printf("%-40s %5s %11s %11s %11s\n", "start-up until the browser shows", "runs", "median",
                "p90", "min");
    for (const bool full : {false, true}) {
        std::ofstream(dir.path() / "RX40.INI") << "[Settings]\nFullSchedule=" << full << "\n";
        std::vector<double> seconds;
        for (std::size_t i = 0; i < runs; ++i) {
            const double took = timeOneStart(self, dir.path());
            if (took < 0) fail("The program never showed View Schedule; see chronoly.log");
            seconds.push_back(took);
        }
        std::printf("%-40s %5zu %11s %11s %11s\n", full ? "on All by Date" : "on Day Schedule",
                    seconds.size(), humanTime(median(seconds)).c_str(),
                    humanTime(percentile(seconds, 0.9)).c_str(),
                    humanTime(*std::min_element(seconds.begin(), seconds.end())).c_str());
    }
    std::error_code ec;
    fs::current_path(previous, ec);
    return 0;
}

}  // namespace
}  // namespace chronoly

namespace {
void watchForTheBrowser() { chronoly::watchForTheBrowser(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(watchForTheBrowser)

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == chronoly::kChildFlag) {
        chronoly::shownFile = argv[2];
        std::vector<char*> rest = {argv[0]};
        for (int i = 3; i < argc; ++i) rest.push_back(argv[i]);
        rest.push_back(nullptr);
        return chronoly::runDesktopProgram(static_cast<int>(rest.size()) - 1, rest.data());
    }
    try {
        return chronoly::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
}
