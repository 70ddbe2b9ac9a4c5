#include "app/desktop/engine/setup_window.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdint>
#include <limits>

#include "app/desktop/widgets/number_entry.h"
#include "app/desktop/widgets/widget_placement.h"
#include "engine/housekeeping.h"

namespace chronoly {

namespace {

// Binds the box to `setting` by reference both ways: it starts from the current value and each
// toggle writes back at once, so the referenced bool must outlive the box.
QCheckBox* optionBox(const char* text, const char* name, bool& setting, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(setting);
    QObject::connect(box, &QCheckBox::toggled, parent, [&setting](bool on) { setting = on; });
    return box;
}

// With autoDefault off, focusing one of these buttons does not make it the default, so Enter keeps
// going to OK, which is made the default below.
QPushButton* commandButton(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

SetupWindow::SetupWindow(QWidget* parent, RecordStore& store, Settings& settings,
                         std::function<void()> clearScriptQueue, LoginStart* loginStart)
    : QDialog(parent),
      store_(store),
      settings_(settings),
      clearScriptQueue_(std::move(clearScriptQueue)),
      loginStart_(loginStart) {
    setObjectName("setupWindow");
    setWindowTitle("Chronoly Setup");

    // Created in the order they are shown, which is the tab order.
    auto* options = new QGroupBox("Options", this);
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->addWidget(optionBox("Show Schedule at start up", "startUpSchedule",
                                      settings_.startUpSchedule, options));
    optionLayout->addWidget(
        optionBox("Show To Do List at start up", "startUpToDo", settings_.startUpToDo, options));
    optionLayout->addWidget(
        optionBox("Minimize at start up", "startUpMinimized", settings_.startUpMinimized, options));
    optionLayout->addWidget(
        optionBox("Scheduler active", "startUpActive", settings_.startUpActive, options));
    optionLayout->addWidget(
        optionBox("Show full schedule initially", "fullSchedule", settings_.fullSchedule, options));
    optionLayout->addWidget(
        optionBox("Do not place in tray when minimized", "noTray", settings_.noTray, options));

    auto* history = new NumberEntry("@n-13", options);
    history->setObjectName("historyExpires");
    history->setToolTip("History expires in how many days");
    // The range is the whole of std::int32_t, so the narrowing cast in the accepted handler keeps
    // every value the entry accepts exactly.
    history->setRange(std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max());
    history->setNumber(settings_.historyExpires);
    history->setFixedWidth(110);
    history->setEnterPressesDefault(true);
    // historyExpires follows the entry only through accepted, so text that is typed but not yet
    // accepted is never written to the settings.
    connect(history, &NumberEntry::accepted, this,
            [this](long long days) { settings_.historyExpires = static_cast<std::int32_t>(days); });
    auto* expiry = new QHBoxLayout;
    auto* expiryLabel = new QLabel("Removed Completed Tasks After:", options);
    expiryLabel->setBuddy(history);
    expiry->addWidget(expiryLabel);
    expiry->addWidget(history);
    expiry->addWidget(new QLabel("Days", options));
    expiry->addStretch();
    optionLayout->addLayout(expiry);
    optionLayout->addWidget(optionBox("Also Remove Uncompleted Tasks", "removeUncompleted",
                                      settings_.removeUncompleted, options));
    // Unlike the other boxes, this one is not bound to Settings. It starts from the current log-in
    // entry and is compared with it only on OK. Without a LoginStart it shows unchecked and
    // disabled.
    startAtLogin_ = new QCheckBox("Start Chronoly when I log in", options);
    startAtLogin_->setObjectName("startAtLogin");
    startAtLogin_->setChecked(loginStart_ && loginStart_->enabled());
    startAtLogin_->setEnabled(loginStart_ != nullptr);
    optionLayout->addWidget(startAtLogin_);
    optionLayout->addStretch();

    auto* housekeeping = new QGroupBox("Housekeeping", this);
    auto* clearDisabled = commandButton("Clear all disabled tasks", "clearDisabled", housekeeping);
    auto* clearCompleted =
        commandButton("Clear all completed tasks", "clearCompleted", housekeeping);
    auto* clearToDo = commandButton("Clear To Do list", "clearToDo", housekeeping);
    auto* resetWindows = commandButton("Reset saved window settings", "resetWindows", housekeeping);
    auto* clearScripts = commandButton("Clear current script queue", "clearScripts", housekeeping);
    auto* commandLayout = new QVBoxLayout(housekeeping);
    for (QPushButton* b : {clearDisabled, clearCompleted, clearToDo, resetWindows, clearScripts}) {
        commandLayout->addWidget(b);
    }
    commandLayout->addStretch();

    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = commandButton("Cancel", "cancelButton", this);

    auto* groups = new QHBoxLayout;
    groups->addWidget(options);
    groups->addWidget(housekeeping);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // run() returns without starting the command while busy_ is set, so a second click during a
    // question does nothing.
    connect(clearDisabled, &QPushButton::clicked, this,
            [this] { run(clearDisabledTasks(store_, prompter_)); });
    connect(clearCompleted, &QPushButton::clicked, this,
            [this] { run(clearCompletedTasks(store_, prompter_)); });
    connect(clearToDo, &QPushButton::clicked, this,
            [this] { run(clearToDoList(store_, prompter_)); });
    connect(resetWindows, &QPushButton::clicked, this,
            [this] { run(resetSavedWindowSettings(prompter_, kIniFile)); });
    connect(clearScripts, &QPushButton::clicked, this,
            [this] { run(chronoly::clearScriptQueue(prompter_, clearScriptQueue_)); });
    connect(ok, &QPushButton::clicked, this, [this, history] {
        // A value the entry refuses is no setting to store: the entry
        // keeps the focus until it holds one.
        if (!history->complete()) return;
        accepted();
    });
    // The option boxes edit settings_ in place, so cancelling has to undo them by reading the file
    // back.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (busy_) return;
        settings_ = loadSettings(kIniFile);
        reject();
    });
}

// busy_ is cleared only by the completion callback, so it stays set across every question the
// command asks.
void SetupWindow::run(Task<void> command) {
    if (busy_) return;
    busy_ = true;
    startDetached(std::move(command), [this] { busy_ = false; });
}

// The log-in entry is touched only when the box differs from it. An empty error text counts as
// success; any other text is shown before closing.
void SetupWindow::accepted() {
    if (busy_) return;
    // A file that cannot be written leaves the options in force for this
    // run, as the close box does; there is nothing else to offer.
    saveSettings(settings_, kIniFile);
    std::string error;
    if (loginStart_ && startAtLogin_->isChecked() != loginStart_->enabled()) {
        error = loginStart_->setEnabled(startAtLogin_->isChecked());
    }
    if (error.empty()) {
        accept();
        return;
    }
    // busy_ is set before the message goes up, so that Escape or the close box is ignored in
    // done() until the user answers. The callback then clears it and closes the dialog as
    // accepted.
    busy_ = true;
    // The coroutine takes the message by value and the prompter by reference to the member
    // prompter_. Nothing in its frame points into accepted(), which has returned by the time the
    // answer comes.
    auto report = [](Prompter& prompter, Message message) -> Task<void> {
        co_await prompter.ask(message);
    };
    Message message{"Start Chronoly when I log in",
                    "The log-in entry could not be changed: " + error + ".",
                    MessageIcon::Exclamation, button::kOk, button::kOk};
    startDetached(report(prompter_, std::move(message)), [this] {
        busy_ = false;
        accept();
    });
}

// OK's accept(), Cancel's reject(), Escape and the close box all end here. Returning while busy_
// keeps the window open, and the placement is saved before the base class emits finished, which
// runSetup awaits.
void SetupWindow::done(int result) {
    // A command's question or message answers first.
    if (busy_) return;
    savePlacement(*this, kSetupSection);
    QDialog::done(result);
}

// The tables are opened one after the other. If the second fails, the first is released, so the
// use counts balance on every path. A failure's halt text becomes a halt request on the store, and
// without one the window simply does not open.
QCoro::Task<void> runSetup(QWidget* parent, RecordStore& store, Settings& settings,
                           std::function<void()> clearScriptQueue, LoginStart* loginStart) {
    const OpenOutcome schedule = co_await store.useTable(store.schedule());
    if (!schedule.opened) {
        if (schedule.haltText) store.requestHalt(*schedule.haltText);
        co_return;
    }
    const OpenOutcome todo = co_await store.useTable(store.todo());
    if (!todo.opened) {
        if (todo.haltText) store.requestHalt(*todo.haltText);
        store.releaseTable(store.schedule());
        co_return;
    }
    auto* window =
        new SetupWindow(parent, store, settings, std::move(clearScriptQueue), loginStart);
    // open() shows the dialog window-modal and returns at once, and the coroutine then suspends
    // until finished, so the caller's event loop keeps running.
    window->open();
    restorePlacement(*window, kSetupSection);
    co_await qCoro(window, &QDialog::finished);
    // Later, not now: the window may be finishing from inside one of its
    // own buttons' signals.
    window->deleteLater();
    // Released in the reverse order of opening.
    store.releaseTable(store.todo());
    store.releaseTable(store.schedule());
}

}  // namespace chronoly
