/*
 * Runs the desktop program. It answers --help and --version and checks for a display before any Qt
 * object exists. Then it lets Qt take its arguments, parses the rest, changes into the working
 * folder and builds the store, clock, message windows, scripting and frame. Start-up runs inside
 * the event loop. The frame's closedDown and halted signals, a session commit, aboutToQuit, and
 * SIGTERM or SIGINT all lead to the frame's close-down or to an exit, and a status set through end
 * wins over the code app.exec returns.
 */
#include "app/desktop/desktop_program.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

#include "app/desktop/desktop_arguments.h"
#include "app/desktop/display_check.h"
#include "app/desktop/engine/message_window.h"
#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/frame/main_frame.h"
#include "app/desktop/script/desktop_scripting.h"
#include "app/desktop/widgets/message_box_prompter.h"
#include "app/desktop/widgets/unattended_run.h"
#include "platform/login_start.h"
#include "platform/x11/x11_display.h"
#include "runtime/clock.h"
#include "runtime/console_prompter.h"
#include "runtime/xdg_folders.h"
#include "store/records/open_to_others.h"
#include "store/records/record_store.h"

namespace chronoly {

namespace {

// SIGTERM and SIGINT reach the event loop through a socket pair: the
// handler only writes a byte, the frame's close-down runs as an ordinary
// event. The handler may interrupt the code that sets the socket, so it
// reads it as a whole value that no signal can see half written.
volatile std::sig_atomic_t signalSocket = -1;

// As a signal handler it only reads the socket, writes one byte and puts back errno, which the
// write may change under the interrupted code. On a full nonblocking socket the write fails, and
// the bytes already waiting still wake the reader.
extern "C" void onTerminationSignal(int) {
    const int socket = signalSocket;
    if (socket < 0) return;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(socket, &byte, 1);
    errno = saved;
}

// While the object lives it routes SIGTERM and SIGINT to handler on the event loop, and on
// destruction it puts the earlier actions back. If socketpair fails, nothing is installed and the
// signals keep their former behaviour.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> handler) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
        // The handler writes to fds_[0] and the notifier watches fds_[1].
        signalSocket = fds_[0];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
        // Drains every pending byte before the single handler call, so a burst of signals gives
        // one call per wake-up. The nonblocking read ends the loop once the socket is empty.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, handler] {
            char bytes[16];
            while (::read(fds_[1], bytes, sizeof bytes) > 0) {
            }
            handler();
        });
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::sigaction(SIGINT, &action, &oldInt_);
    }
    // The old actions come back before the socket is cleared and closed, so no later signal
    // reaches onTerminationSignal with a closed descriptor.
    ~TerminationSignals() {
        if (!notifier_) return;
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        notifier_.reset();
        signalSocket = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
};

// The frame with its "&File" menu open on "&Setup", as a picture.
bool saveScreenshot(MainFrame& frame, const QString& file) {
    // Grabs the frame with the status bar showing the first item's tip. Then it lays out the menu,
    // highlights its first item and paints it over the picture just below its title in the menu
    // bar. Without a fileMenu, or with an empty one, the bare frame is saved.
    QMenu* menu = frame.findChild<QMenu*>("fileMenu");
    QPixmap shot;
    if (menu && !menu->actions().isEmpty()) {
        QAction* first = menu->actions().front();
        frame.statusBar()->showMessage(first->statusTip());
        shot = frame.grab();
        const QRect title = frame.menuBar()->actionGeometry(menu->menuAction());
        const QPoint at = frame.menuBar()->mapTo(&frame, title.bottomLeft());
        menu->ensurePolished();
        menu->adjustSize();
        menu->setActiveAction(first);
        QPainter painter(&shot);
        painter.drawPixmap(at, menu->grab());
    } else {
        shot = frame.grab();
    }
    return shot.save(file, "PNG");
}

}  // namespace

int runDesktopProgram(int argc, char** argv) {
    // Skips argv[0] when there is one; min(argc, 1) keeps an argc of 0 from starting past the end.
    const std::vector<std::string> allArgs(argv + std::min(argc, 1), argv + argc);
    const EarlyArguments early = scanEarlyArguments(allArgs);
    if (early.help) {
        printDesktopUsage(std::cout);
        return 0;
    }
    if (early.version) {
        std::cout << "chronoly " << CHRONOLY_VERSION << "\n";
        return 0;
    }
    const auto environment = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    // An explicit -platform outranks QT_QPA_PLATFORM. The X server is opened only if the check
    // reaches xcb.
    const DisplayEnvironment display{
        early.platform.empty() ? environment("QT_QPA_PLATFORM") : early.platform,
        environment("DISPLAY"), environment("WAYLAND_DISPLAY"), [] { return X11Display().open(); }};
    if (const std::optional<std::string> missing = missingDisplayText(display)) {
        std::cerr << *missing << "\n";
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Chronoly");
    // Wayland's name for the window, as X11's is the class "Chronoly": the
    // desktop ties it to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(CHRONOLY_APP_ID));
    QApplication::setWindowIcon(chronolyIcon());
    // Hidden in the tray the frame is no visible window, and closing some
    // other window must not end the program: only the frame's close-down
    // does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has taken its own arguments out by now.
    const DesktopArguments parsed =
        parseDesktopArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "chronoly: " << parsed.error << "\n";
        printDesktopUsage(std::cerr);
        return 2;
    }
    if (parsed.user) {
        const PreparedFolder folder = preparedUserDataDirectory();
        // Shows the folder's own error when there is one, else the chdir failure with errno's
        // text.
        if (!folder.error.empty() || ::chdir(folder.path.c_str()) != 0) {
            std::cerr << "chronoly: "
                      << (folder.error.empty() ? "cannot change to " + folder.path.string() + ": " +
                                                     std::strerror(errno)
                                               : folder.error)
                      << "\n";
            return 1;
        }
    }
    // Each -C applies after --user and after the -C before it, so relative folders chain.
    for (const std::string& dir : parsed.directories) {
        if (::chdir(dir.c_str()) != 0) {
            std::cerr << "chronoly: cannot change to " << dir << ": " << std::strerror(errno)
                      << "\n";
            return 1;
        }
    }

    // When the current folder cannot be found, the failed call gives an empty path, so "." is
    // checked instead.
    std::error_code here;
    const std::string folder = std::filesystem::current_path(here).string();
    for (const std::string& line : recordFilesOpenToOthers(here ? "." : folder)) {
        std::cerr << "chronoly: warning: " << line << "\n";
    }
    // Where nobody can answer, nobody is asked.
    ConsolePrompter unattended(std::cerr, "chronoly");
    // The console prompter is handed over only on an unattended platform, and nullptr otherwise.
    const UnattendedRunScope unattendedRun(
        isUnattendedPlatform(QGuiApplication::platformName()) ? &unattended : nullptr);

    MessageBoxPrompter storePrompter;
    RecordStore store(storePrompter);
    SystemClock clock;
    MessageWindowManager messages(store);
    DesktopScripting scripting(store, clock);
    XdgLoginStart loginStart(
        userConfigDirectory(environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME")),
        QCoreApplication::applicationFilePath().toStdString());
    MainFrame frame({store, clock, messages, scripting, &scripting, nullptr, QString(),
                     &scripting.executor(), &loginStart});

    int status = 0;
    // end keeps its code in status, so the final return prefers a nonzero code from end over
    // whatever app.exec gives.
    auto end = [&status](int code) {
        status = code;
        QCoreApplication::exit(code);
    };
    QObject::connect(&frame, &MainFrame::closedDown, &app, [end] { end(0); });
    QObject::connect(&frame, &MainFrame::halted, &app, [end](const QString& text) {
        std::cerr << text.toStdString() << "\n";
        end(1);
    });
    // The session may end: the answer is yes, after a close-down.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &frame,
                     [&frame](QSessionManager&) { frame.closeDown(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &frame, [&frame] { frame.closeDown(); });
    // Declared after the frame, so it is destroyed first and no signal can reach the lambda once
    // the frame is gone.
    TerminationSignals terminationSignals([&frame] { frame.closeDown(); });

    // Start-up runs inside the event loop, so that its questions are
    // answered there and its outcome can end the loop.
    QTimer::singleShot(0, &frame, [&] {
        // The callback gets a halt text when start-up failed, which ends the program with 1, and
        // nullopt otherwise.
        startDetached(frame.open(), [&](std::optional<std::string> haltText) {
            if (haltText) {
                std::cerr << *haltText << "\n";
                end(1);
                return;
            }
            if (parsed.screenshot.empty()) return;
            // The half-second delay lets the event loop lay out and paint the window before the
            // grab. A failed save still closes down the frame and then sets exit code 1.
            QTimer::singleShot(500, &frame, [&] {
                const bool saved = saveScreenshot(frame, QString::fromStdString(parsed.screenshot));
                if (!saved) std::cerr << "chronoly: cannot write " << parsed.screenshot << "\n";
                frame.closeDown();
                if (!saved) end(1);
            });
        });
    });
    const int code = app.exec();
    return status != 0 ? status : code;
}

}  // namespace chronoly
