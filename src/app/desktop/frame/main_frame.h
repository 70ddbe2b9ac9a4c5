#pragma once
// The main frame MAIN$APPFRAME: the program's one application window. It
// opens the tables the scheduler needs, restores its placement, loads the
// settings, carries the menu and toolbar, goes to the tray when minimised,
// and runs one scheduler pass per timer event. Closing it ends the
// program, with the tables released and the placement saved.
//
// The frame holds no scheduling logic: passes are the engine's, the tray's
// states are TrayDock's, window arrangement is plain geometry.

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/frame/help_window.h"
#include "app/desktop/frame/settings.h"
#include "app/desktop/frame/tray_dock.h"
#include "app/desktop/schedule/browser_parts.h"
#include "app/desktop/schedule/task_editor.h"
#include "engine/scheduler.h"
#include "platform/login_start.h"
#include "runtime/task.h"
#include "schedule/wizard_pages.h"
#include "script/script_executor.h"
#include "store/records/record_store.h"

class QDialog;
class QPrinter;
class QTimer;

namespace chronoly {

class MessageBoxPrompter;

// What the frame stands on; all of it outlives the frame.
struct MainFrameParts {
    RecordStore& store;
    const Clock& clock;
    MessageWindows& messages;
    ProgramLauncher& launcher;
    ScriptQueueRunner* scripts = nullptr;
    // The scheduler's questions; the frame's own message boxes when null.
    Prompter* prompter = nullptr;
    // The help file; the one next to the program when empty.
    QString helpFile;
    // The script engine behind `launcher` and `scripts`, for the status
    // window and Setup's queue command; none in tests that need neither.
    ScriptExecutor* executor = nullptr;
    // The autostart entry Setup offers; none in tests that do not need it.
    LoginStart* loginStart = nullptr;
};

enum class HelpTopic { Contents, Search, HowToUse };
enum class Arrangement { Tile, Cascade, Icons };

class MainFrame final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kTimerMilliseconds = 2500;
    static constexpr const char* kSection = "Main";
    static constexpr const char* kTitle = "Chronoly";
    // What the menu's items and the toolbar's buttons do.
    enum class Command;

    explicit MainFrame(MainFrameParts parts, QWidget* parent = nullptr);
    ~MainFrame() override;

    // Start-up: the tables History, Schedule (SCH1) and Scripting are
    // taken into use (and the tag file made to exist), the placement
    // restored, the settings loaded, the window shown (minimised when the
    // settings say so), and the timer started. The halt text when a table
    // cannot be opened (the store has shown why); the frame then stays
    // unshown and closed down, without saving anything.
    Task<std::optional<std::string>> open();
    bool isOpen() const { return opened_ && !closed_; }

    // Close-down, once: the timer stops, the placement is saved to "Main",
    // the tables are released, the tray icon goes; then closedDown().
    void closeDown();
    bool isClosedDown() const { return closed_; }

    // One timer event: a scheduler pass, unless the previous one still
    // waits for an answer or passes are held.
    void tick();
    // While held (the Setup window is open) no pass starts.
    void holdPasses(bool held) { held_ = held; }
    bool passesHeld() const { return held_; }
    bool passRunning() const { return passRunning_; }

    const Settings& settings() const { return settings_; }
    // New settings: the scheduler and the tray follow them from the next
    // timer event on.
    void applySettings(const Settings& settings);
    Scheduler& scheduler() { return scheduler_; }
    const TrayDock& tray() const { return dock_; }
    SystemTrayPort& trayPort() { return trayPort_; }
    QPrinter& printer();

    void showHelp(HelpTopic topic);
    void showScriptingStatus();
    HelpWindow* helpWindow() const { return help_; }
    // "&Setup": the Setup window, window-modal; no pass runs while it is
    // open.
    QCoro::Task<> setup();
    // "&Print Setup ...": the printer dialog, window-modal.
    QCoro::Task<> printSetup();
    // "T&ile", "&Cascade", "&Arrange Icons" over the program's other open
    // windows.
    void arrangeWindows(Arrangement arrangement);
    // "Add &Message", "Add &Program", "Generic &Add ": a new task in the
    // wizard of that kind.
    void addTask(WizardKind kind);
    // What the schedule windows opened from the frame stand on.
    TaskWindowParts taskWindowParts();
    BrowserParts browserParts();
    // "&View Schedule" and the toolbar's "Schedule": a schedule browser,
    // on "All by Date" when the full schedule is asked for.
    void viewSchedule();

signals:
    // The program ends normally.
    void closedDown();
    // A failure ends the program (the user has been told); exit status 1.
    void halted(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenusAndToolbar();
    Prompter& prompter();
    bool available(Command command) const;
    void perform(Command command);
    void passEnded();
    void followSettings();
    void releaseTables();
    void halt(const std::string& text);

    MainFrameParts parts_;
    std::unique_ptr<MessageBoxPrompter> ownPrompter_;
    SystemTrayPort trayPort_;
    TrayDock dock_;
    FrameServices frameServices_;
    QtSoundPlayer sound_;
    Scheduler scheduler_;
    Settings settings_;
    QTimer* timer_;
    std::vector<Table*> tablesInUse_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QDialog> printDialog_;
    QPointer<HelpWindow> help_;
    QPointer<QWidget> scriptingStatus_;
    // Lets a pass that ends after the frame has gone see that it has.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool opened_ = false;
    bool closed_ = false;
    bool held_ = false;
    bool passRunning_ = false;
    bool setupOpen_ = false;
};

}  // namespace chronoly
