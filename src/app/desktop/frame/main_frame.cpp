/*
 * Builds the scheduler's main window: a table-driven menu bar and toolbar whose actions all go
 * through perform(), a timer that drives scheduler passes, and the command behind each item.
 * open() must run first; it takes the store's tables, loads the settings, shows the window and
 * starts the timer. Each tick starts at most one detached pass, and when a pass ends, a halt
 * requested by the store shuts the frame through halt(). closeDown() is the other way out, and
 * both release the tables and emit a signal. followSettings copies settings_ into the scheduler
 * and dock before each pass and after Setup.
 */
#include "app/desktop/frame/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoro/QCoroSignal>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <string_view>

#include "app/desktop/engine/setup_window.h"
#include "app/desktop/frame/help_window.h"
#include "app/desktop/frame/window_arrangement.h"
#include "app/desktop/reports/report_window.h"
#include "app/desktop/schedule/category_list_window.h"
#include "app/desktop/schedule/schedule_browser_window.h"
#include "app/desktop/schedule/task_wizard.h"
#include "app/desktop/script/key_list_window.h"
#include "app/desktop/script/scripting_status_window.h"
#include "app/desktop/search/search_schedule_window.h"
#include "app/desktop/todo/view_todo_window.h"
#include "app/desktop/widgets/message_box_prompter.h"
#include "app/desktop/widgets/widget_placement.h"

namespace chronoly {

// One value per menu or toolbar command; None marks table rows that trigger nothing, such as menus
// and separators.
enum class MainFrame::Command {
    None,
    Setup,
    PrintSetup,
    Exit,
    ViewSchedule,
    AddMessage,
    AddProgram,
    GenericAdd,
    ToDoList,
    Categories,
    ReportByDate,
    ReportByCategory,
    BriefSchedule,
    CategoryReport,
    ToDoReport,
    Tile,
    Cascade,
    ArrangeIcons,
    ScriptingStatus,
    HelpContents,
    HelpSearch,
    HelpHowToUse,
};

namespace {

using Command = MainFrame::Command;

enum class Kind { Menu, Item, Separator };

// The menu bar, in order: a menu names the menu it sits in (none: the bar).
struct MenuEntry {
    Kind kind;
    std::string_view parent;
    std::string_view objectName;
    std::string_view text;
    std::string_view status;
    Command command = Command::None;
};

// Read top to bottom to build the bar. Status texts become status tips, and statusOf reuses them
// for toolbar buttons that run the same command.
constexpr MenuEntry kMenu[] = {
    {Kind::Menu, "", "fileMenu", "&File", ""},
    {Kind::Item, "fileMenu", "setupAction", "&Setup", "Set preferences", Command::Setup},
    {Kind::Item, "fileMenu", "printSetupAction", "&Print Setup ...", "Setup printer",
     Command::PrintSetup},
    {Kind::Separator, "fileMenu", "", "", ""},
    {Kind::Item, "fileMenu", "exitAction", "E&xit", "Exit this application", Command::Exit},

    {Kind::Menu, "", "scheduleMenu", "&Schedule", ""},
    {Kind::Item, "scheduleMenu", "viewScheduleAction", "&View Schedule", "Browse Schedule",
     Command::ViewSchedule},
    {Kind::Menu, "scheduleMenu", "wizardsMenu", "&Wizards",
     "Quickly make schedule additions and changes"},
    {Kind::Item, "wizardsMenu", "addMessageAction", "Add &Message", "Add a message to be displayed",
     Command::AddMessage},
    {Kind::Item, "wizardsMenu", "addProgramAction", "Add &Program", "Add a program to the schedule",
     Command::AddProgram},
    {Kind::Item, "wizardsMenu", "genericAddAction", "Generic &Add ",
     "Add a message, program, both or neither", Command::GenericAdd},
    {Kind::Item, "scheduleMenu", "toDoListAction", "&To Do List", "To Do List", Command::ToDoList},
    {Kind::Item, "scheduleMenu", "categoriesAction", "&Categories", "Browse Categories",
     Command::Categories},

    {Kind::Menu, "", "reportsMenu", "&Reports", "Report data"},
    {Kind::Menu, "reportsMenu", "reportsScheduleMenu", "&Schedule", ""},
    {Kind::Item, "reportsScheduleMenu", "reportByDateAction", "&Date", "Print ordered by Date",
     Command::ReportByDate},
    {Kind::Item, "reportsScheduleMenu", "reportByCategoryAction", "&Category",
     "Print ordered by Category", Command::ReportByCategory},
    {Kind::Item, "reportsScheduleMenu", "briefScheduleAction", "&Brief Schedule", "",
     Command::BriefSchedule},
    {Kind::Item, "reportsMenu", "categoryReportAction", "&Categories", "Print ordered by Category",
     Command::CategoryReport},
    {Kind::Item, "reportsMenu", "toDoReportAction", "&To Do", "Print To Do List",
     Command::ToDoReport},

    {Kind::Menu, "", "windowMenu", "&Window", "Create and Arrange windows"},
    {Kind::Item, "windowMenu", "tileAction", "T&ile", "Make all open windows visible",
     Command::Tile},
    {Kind::Item, "windowMenu", "cascadeAction", "&Cascade", "Stack all open windows",
     Command::Cascade},
    {Kind::Item, "windowMenu", "arrangeIconsAction", "&Arrange Icons", "Align all window icons",
     Command::ArrangeIcons},
    {Kind::Separator, "windowMenu", "", "", ""},
    {Kind::Item, "windowMenu", "scriptingStatusAction", "&Scripting Status", "",
     Command::ScriptingStatus},

    {Kind::Menu, "", "helpMenu", "&Help", "Windows Help"},
    {Kind::Item, "helpMenu", "helpContentsAction", "&Contents",
     "View the contents of the help file", Command::HelpContents},
    {Kind::Item, "helpMenu", "helpSearchAction", "&Search for Help On...",
     "Search for help on a subject", Command::HelpSearch},
    {Kind::Item, "helpMenu", "helpHowToUseAction", "&How to Use Help", "How to use Windows Help",
     Command::HelpHowToUse},
};

struct ToolEntry {
    std::string_view objectName;
    std::string_view text;
    Command command;
};

// Buttons carry no status text of their own; each takes the text of the first menu item with the
// same command.
constexpr ToolEntry kToolbar[] = {
    {"addProgramButton", "Add Program", Command::AddProgram},
    {"addMessageButton", "Add Message", Command::AddMessage},
    {"scheduleButton", "Schedule", Command::ViewSchedule},
    {"toDoButton", "To Do", Command::ToDoList},
};

QString qs(std::string_view text) {
    // The table strings are string_views and need not end in a null, so the size is passed
    // explicitly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The first Item with that command wins, and a command that no item has gives an empty tip.
std::string_view statusOf(Command command) {
    for (const MenuEntry& e : kMenu) {
        if (e.kind == Kind::Item && e.command == command) return e.status;
    }
    return {};
}

WindowRect rectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Moves and sizes `window` so that its outer frame fills `r`.
void placeOuter(QWidget& window, const WindowRect& r) {
    // move() places the frame's top-left corner, while resize() sets the inner size, so the frame
    // margins are subtracted. For example, a 1000×700 target with 2 pixels of side borders and 31
    // of title bar and bottom border resizes to 998×669. std::max keeps each size at least 1.
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    window.move(r.x, r.y);
    window.resize(std::max(1, r.width - (outer.width() - inner.width())),
                  std::max(1, r.height - (outer.height() - inner.height())));
}

}  // namespace

// scheduler_ receives references to the frame services, sound player and prompter, which live as
// long as the frame. The tray callbacks use dock_ and closeDown() only later, on user action.
// ownPrompter_ exists only when no prompter was supplied.
MainFrame::MainFrame(MainFrameParts parts, QWidget* parent)
    : QMainWindow(parent),
      parts_(std::move(parts)),
      ownPrompter_(parts_.prompter ? nullptr : std::make_unique<MessageBoxPrompter>(this)),
      trayPort_(
          *this, [this] { dock_.restore(); }, [this] { closeDown(); }),
      dock_(trayPort_),
      frameServices_(*this, dock_),
      scheduler_({parts_.store, parts_.clock, parts_.prompter ? *parts_.prompter : *ownPrompter_,
                  frameServices_, sound_, parts_.messages, parts_.launcher, parts_.scripts}),
      timer_(new QTimer(this)) {
    setObjectName("MAIN$APPFRAME");
    setWindowTitle(kTitle);
    setWindowIcon(chronolyIcon());
    resize(720, 440);
    auto* client = new QWidget(this);
    client->setObjectName("frameClient");
    setCentralWidget(client);
    statusBar()->setObjectName("statusBar");
    buildMenusAndToolbar();

    timer_->setObjectName("schedulerTimer");
    // Only configured here; open() starts it once the tables are in use.
    timer_->setInterval(kTimerMilliseconds);
    connect(timer_, &QTimer::timeout, this, &MainFrame::tick);
}

MainFrame::~MainFrame() {
    *alive_ = false;
    delete help_.data();
}

void MainFrame::buildMenusAndToolbar() {
    menuBar()->setObjectName("menuBar");
    // Menus are recorded by objectName as they are built so that later rows find their parent.
    // Each action's enabled state is read from available() once, at build time.
    std::map<std::string_view, QMenu*> menus;
    for (const MenuEntry& e : kMenu) {
        QMenu* parent = e.parent.empty() ? nullptr : menus.at(e.parent);
        switch (e.kind) {
            case Kind::Menu: {
                QMenu* menu = parent ? parent->addMenu(qs(e.text)) : menuBar()->addMenu(qs(e.text));
                menu->setObjectName(qs(e.objectName));
                // The menu's own action gets the name plus "Action", for example "fileMenuAction",
                // and carries the status tip shown when the menu title is hovered.
                menu->menuAction()->setObjectName(qs(e.objectName) + "Action");
                menu->menuAction()->setStatusTip(qs(e.status));
                menus[e.objectName] = menu;
                break;
            }
            case Kind::Item: {
                QAction* action = parent->addAction(qs(e.text));
                action->setObjectName(qs(e.objectName));
                action->setStatusTip(qs(e.status));
                action->setEnabled(available(e.command));
                const Command command = e.command;
                connect(action, &QAction::triggered, this, [this, command] { perform(command); });
                break;
            }
            case Kind::Separator:
                parent->addSeparator();
                break;
        }
    }

    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName("toolBar");
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolEntry& t : kToolbar) {
        QAction* action = toolbar->addAction(qs(t.text));
        action->setObjectName(qs(t.objectName));
        action->setStatusTip(qs(statusOf(t.command)));
        action->setEnabled(available(t.command));
        const Command command = t.command;
        connect(action, &QAction::triggered, this, [this, command] { perform(command); });
    }
    // The button Qt adds when the frame is too narrow for every tool would
    // reach a screen reader without a name.
    if (auto* more = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button")) {
        more->setAccessibleName("More tools");
    }
}

// The windows behind the other commands come with later work; until then
// their items are there but unavailable.
bool MainFrame::available(Command command) const {
    // Every command is available except None, and except ScriptingStatus when there is no script
    // executor, whose queue and window list that window needs.
    switch (command) {
        case Command::Setup:
        case Command::PrintSetup:
        case Command::Exit:
        case Command::Tile:
        case Command::Cascade:
        case Command::ArrangeIcons:
        case Command::HelpContents:
        case Command::HelpSearch:
        case Command::HelpHowToUse:
        case Command::AddMessage:
        case Command::AddProgram:
        case Command::GenericAdd:
            return true;
        case Command::ScriptingStatus:
            return parts_.executor != nullptr;
        case Command::ViewSchedule:
        case Command::Categories:
        case Command::ToDoList:
        case Command::ReportByDate:
        case Command::ReportByCategory:
        case Command::BriefSchedule:
        case Command::CategoryReport:
        case Command::ToDoReport:
            return true;
        default:
            return false;
    }
}

void MainFrame::perform(Command command) {
    // Checked again so that a command reaching here other than through an enabled action still
    // does nothing when unavailable.
    if (!available(command)) return;
    switch (command) {
        case Command::Setup:
            setup();
            break;
        case Command::PrintSetup:
            printSetup();
            break;
        case Command::Exit:
            closeDown();
            break;
        case Command::Tile:
            arrangeWindows(Arrangement::Tile);
            break;
        case Command::Cascade:
            arrangeWindows(Arrangement::Cascade);
            break;
        case Command::ArrangeIcons:
            arrangeWindows(Arrangement::Icons);
            break;
        case Command::HelpContents:
            showHelp(HelpTopic::Contents);
            break;
        case Command::HelpSearch:
            showHelp(HelpTopic::Search);
            break;
        case Command::HelpHowToUse:
            showHelp(HelpTopic::HowToUse);
            break;
        case Command::ScriptingStatus:
            showScriptingStatus();
            break;
        case Command::AddMessage:
            addTask(WizardKind::Message);
            break;
        case Command::AddProgram:
            addTask(WizardKind::Program);
            break;
        case Command::GenericAdd:
            addTask(WizardKind::Task);
            break;
        case Command::ViewSchedule:
            viewSchedule();
            break;
        case Command::Categories:
            runBrowseCategories(browserParts());
            break;
        case Command::ToDoList:
            runViewToDo(parts_.store);
            break;
        case Command::ReportByDate:
            runReport(parts_.store, scheduleByDateReport(), printer(), true);
            break;
        case Command::ReportByCategory:
            runReport(parts_.store, scheduleByCategoryReport(), printer(), true);
            break;
        case Command::BriefSchedule:
            runReport(parts_.store, briefScheduleReport(), printer(), true);
            break;
        case Command::CategoryReport:
            runReport(parts_.store, categoryListReport(), printer(), true);
            break;
        case Command::ToDoReport:
            runReport(parts_.store, toDoListReport(), printer(), false);
            break;
        default:
            break;
    }
}

TaskWindowParts MainFrame::taskWindowParts() {
    // The key-list callback captures this and uses the frame's printer, which printer() creates on
    // first use.
    return {parts_.store, parts_.clock, sound_,
            [this](QWidget* over) { viewScriptKeys(over, parts_.store, &printer()); }};
}

BrowserParts MainFrame::browserParts() {
    // The frame keeps the tag table open, so the "Selected" tab can ask it.
    return {taskWindowParts(),
            parts_.messages,
            parts_.launcher,
            scheduleSearchHook(taskWindowParts()),
            scheduleTagTest(parts_.store),
            scheduleTagWalk(parts_.store)};
}

void MainFrame::viewSchedule() {
    // Each browser is a window of its own; the frame does not wait for it.
    runBrowseSchedule(browserParts(), settings_.fullSchedule);
}

void MainFrame::addTask(WizardKind kind) {
    // Each wizard is a window of its own; the frame does not wait for it.
    runAddWizard(this, taskWindowParts(), kind);
}

Task<std::optional<std::string>> MainFrame::open() {
    // Tables are taken in the listed order, and each success is added to tablesInUse_ so that
    // releaseTables gives back exactly those taken. On a failure the ones taken are released, and
    // the halt text, or a line naming the table, goes to the caller. std::nullopt means opened, or
    // closed meanwhile.
    RecordStore& store = parts_.store;
    Table* const tables[] = {&store.history(), &store.schedule1(), &store.scripting(),
                             &store.tagFile()};
    for (Table* table : tables) {
        const OpenOutcome outcome = co_await store.useTable(*table);
        if (!outcome.opened) {
            releaseTables();
            closed_ = true;
            co_return outcome.haltText.value_or("Cannot open " + table->name());
        }
        if (closed_) {  // closed down while the store was asking something
            // The table just taken is not yet in tablesInUse_, so it is released here; closeDown
            // has already released the earlier ones.
            store.releaseTable(*table);
            co_return std::nullopt;
        }
        tablesInUse_.push_back(table);
    }
    // The tag file only has to exist from the first run on; the frame does
    // not use it.
    store.releaseTable(store.tagFile());
    // The tag file is last in the list, so its entry is the last one pushed; leaving it listed
    // would make releaseTables release it a second time.
    tablesInUse_.pop_back();

    // Placed before it is shown, so that the window does not jump.
    restorePlacement(*this, kSection);
    setWindowTitle(kTitle);
    scheduler_.title = kTitle;
    settings_ = loadSettings(kIniFile);
    followSettings();
    if (settings_.hideToolbar) findChild<QToolBar*>("toolBar")->hide();
    // Set before the start-up windows and show(), so that from here on closeDown saves the
    // placement.
    opened_ = true;
    if (settings_.startUpSchedule) viewSchedule();
    if (settings_.startUpToDo) runViewToDo(parts_.store);
    if (settings_.startUpMinimized) {
        showMinimized();
        // As if the user had minimised it: to the tray, where there is one.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isOpen()) dock_.windowMinimised();
        });
    } else {
        show();
    }
    // Scripts may focus this window, but must never close it.
    if (parts_.executor) parts_.executor->setOwnWindow(static_cast<WindowHandle>(winId()));
    // Passes start only now, with the tables, settings and window in place.
    timer_->start();
    co_return std::nullopt;
}

void MainFrame::applySettings(const Settings& settings) {
    settings_ = settings;
    followSettings();
}

// Setup edits the settings in place; what it changed counts from the next
// timer event.
void MainFrame::followSettings() {
    // Copies the four fields the scheduler reads and the tray choice for the dock.
    // startUpSchedule, startUpToDo and startUpMinimized are read only in open().
    scheduler_.settings.active = settings_.startUpActive;
    scheduler_.settings.noTray = settings_.noTray;
    scheduler_.settings.historyExpires = settings_.historyExpires;
    scheduler_.settings.removeUncompleted = settings_.removeUncompleted;
    dock_.setNoTray(settings_.noTray);
}

void MainFrame::tick() {
    if (!isOpen()) return;
    // A claim on a task lives through the pass that waits for the user.
    scheduler_.keepClaimAlive();
    if (held_ || passRunning_) return;
    followSettings();
    dock_.keepVisibility();
    // passRunning_ keeps passes strictly one at a time: after a pass ends, the next tick starts
    // the next one.
    passRunning_ = true;
    // The callback holds its own copy of the shared flag, so it can still read it after the frame
    // is gone and then skip passEnded.
    std::shared_ptr<bool> alive = alive_;
    startDetached(scheduler_.timerEvent(), [this, alive] {
        if (*alive) passEnded();
    });
}

void MainFrame::passEnded() {
    // A halt is acted on only between passes and after Setup, so the pass that raised it finishes
    // first. closed_ keeps an already closed frame from halting again.
    passRunning_ = false;
    const std::optional<std::string>& haltText = parts_.store.haltRequested();
    if (haltText && !closed_) halt(*haltText);
}

// Unlike closeDown, it neither saves the placement nor closes the other windows; the owner gets
// the store's text through halted.
void MainFrame::halt(const std::string& text) {
    closed_ = true;
    timer_->stop();
    releaseTables();
    dock_.removeForGood();
    emit halted(QString::fromStdString(text));
}

void MainFrame::releaseTables() {
    // Released in the reverse order of taking, and the list is cleared, so a second call releases
    // nothing.
    for (auto it = tablesInUse_.rbegin(); it != tablesInUse_.rend(); ++it) {
        parts_.store.releaseTable(**it);
    }
    tablesInUse_.clear();
}

void MainFrame::closeDown() {
    // closed_ makes it run once, whether it is reached from Exit, the tray's Close or closeEvent.
    // reject() on the setup window goes through SetupWindow::done, which ignores it while a
    // command or message is pending.
    if (closed_) return;
    closed_ = true;
    timer_->stop();
    if (printDialog_) printDialog_->reject();
    if (auto* setupWindow = findChild<SetupWindow*>()) setupWindow->reject();
    if (opened_) savePlacement(*this, kSection);
    // Open wizards are cancelled, so their new tasks' placeholders go.
    for (TaskDialog* window : findChildren<TaskDialog*>()) window->reject();
    releaseTables();
    dock_.removeForGood();
    if (help_) help_->close();
    if (scriptingStatus_) scriptingStatus_->close();
    hide();
    emit closedDown();
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // The event is always accepted; a repeated close finds closed_ set and only closes.
    closeDown();
    event->accept();
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only a change into the minimised state of an open frame hands the window to the dock.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !isOpen()) return;
    // Hiding the window inside its own state change confuses some window
    // managers; the tray takes it a moment later.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized() && isOpen()) dock_.windowMinimised();
    });
}

Prompter& MainFrame::prompter() { return parts_.prompter ? *parts_.prompter : *ownPrompter_; }

QPrinter& MainFrame::printer() {
    // Made on first use and kept, so the choices made in Print Setup carry over to every report.
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

QCoro::Task<> MainFrame::setup() {
    // setupOpen_ allows one Setup at a time. Without an executor, the script-queue command gets an
    // empty function.
    if (setupOpen_ || !isOpen()) co_return;
    setupOpen_ = true;
    holdPasses(true);
    std::function<void()> clearScriptQueue;
    if (ScriptExecutor* executor = parts_.executor) {
        clearScriptQueue = [executor] { executor->queue().clear(); };
    }
    co_await runSetup(this, parts_.store, settings_, std::move(clearScriptQueue),
                      parts_.loginStart);
    setupOpen_ = false;
    holdPasses(false);
    // Applies the edits at once instead of at the next tick, then acts on any halt the store
    // requested while Setup opened its tables.
    followSettings();
    const std::optional<std::string>& haltText = parts_.store.haltRequested();
    if (haltText && !closed_) halt(*haltText);
}

QCoro::Task<> MainFrame::printSetup() {
    // A second Print Setup raises the dialog already open instead of making another.
    if (printDialog_) {
        printDialog_->raise();
        co_return;
    }
    // The print dialog rather than the page setup dialog: it also chooses
    // the printer, and it works where the only printer is a PDF file.
    auto* dialog = new QPrintDialog(&printer(), this);
    dialog->setObjectName("printSetupDialog");
    dialog->setWindowTitle(QStringLiteral("Print Setup"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setWindowModality(Qt::WindowModal);
    // Its accepting button says "Print", but here it only chooses the
    // printer.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        // Found among the dialog's children; where there is no such box, the text stays as it was.
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
    }
    printDialog_ = dialog;
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    dialog->deleteLater();
}

void MainFrame::showHelp(HelpTopic topic) {
    // The window is made on first use and kept. When the file cannot be read, none is kept, so the
    // next request tries again and reports it again. A non-empty parts_.helpFile is used instead
    // of the installed file.
    if (!help_) {
        const QString file = parts_.helpFile.isEmpty() ? installedHelpFile() : parts_.helpFile;
        auto window = std::make_unique<HelpWindow>();
        if (!window->load(file)) {
            const Message missing{"Chronoly Help",
                                  "Cannot open the help file " + file.toStdString() + ".",
                                  MessageIcon::Exclamation, button::kOk, button::kOk};
            // The callback ignores the answer, since the message only informs.
            prompter().show(missing, [](int) {});
            return;
        }
        help_ = window.release();
    }
    switch (topic) {
        case HelpTopic::Contents:
            help_->showContents();
            break;
        case HelpTopic::Search:
            help_->showSearch();
            break;
        case HelpTopic::HowToUse:
            help_->showHowToUseHelp();
            break;
    }
}

void MainFrame::showScriptingStatus() {
    // Reached only through perform(), which checks available(), so the executor is non-null here.
    // The window is made once; later requests raise and activate it.
    if (!scriptingStatus_) {
        ScriptExecutor* executor = parts_.executor;
        auto* status =
            new SystemInfo(executor->queue(), [executor] { return executor->windowList(); });
        scriptingStatus_ = status;
        status->open();
        return;
    }
    scriptingStatus_->raise();
    scriptingStatus_->activateWindow();
}

void MainFrame::arrangeWindows(Arrangement arrangement) {
    // Takes visible, non-modal top-level windows and dialogs other than the frame. Tile and
    // Cascade use the windows that are not minimised, Arrange Icons only the minimised ones.
    const bool icons = arrangement == Arrangement::Icons;
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || w->isModal()) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        if (w->isMinimized() != icons) continue;
        windows.append(w);
    }
    // Windows keep their order from the top left, the active one last (on
    // top of a cascade).
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        // An active window sorts after every inactive one; otherwise windows sort by top edge,
        // then left edge. For example, windows at (10,50), (200,20) and the active one at (0,0)
        // end up as (200,20), (10,50), (0,0).
        if (a->isActiveWindow() != b->isActiveWindow()) return b->isActiveWindow();
        const QPoint pa = a->frameGeometry().topLeft();
        const QPoint pb = b->frameGeometry().topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    // The frame's own screen is preferred; the area used is its available geometry, without panels
    // and docks.
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (windows.isEmpty() || !where) return;
    const WindowRect area = rectOf(where->availableGeometry());
    const int count = static_cast<int>(windows.size());
    std::vector<WindowRect> rects;
    switch (arrangement) {
        case Arrangement::Tile:
            rects = tileWindows(count, area);
            break;
        case Arrangement::Cascade:
            rects =
                cascadeWindows(count, area, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
            break;
        case Arrangement::Icons:
            rects = arrangeIcons(count, area, 160, 32);
            break;
    }
    // For icons only the position is used. The other windows are fitted by their outer frame and
    // raised in sorted order, so the active one ends on top.
    for (int i = 0; i < count; ++i) {
        if (icons) {
            windows[i]->move(rects[static_cast<std::size_t>(i)].x,
                             rects[static_cast<std::size_t>(i)].y);
        } else {
            placeOuter(*windows[i], rects[static_cast<std::size_t>(i)]);
            windows[i]->raise();
        }
    }
}

}  // namespace chronoly
