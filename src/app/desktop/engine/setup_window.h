#pragma once
// The Setup window: the options of section "Settings", edited in place so
// that a change takes effect at once, and the five housekeeping commands.
// "&OK" writes the options to RX40.INI, "Cancel" reads them back from it,
// and the close box leaves them in force for this run without writing them.
//
// Opened window-modal over the frame and awaited; the frame holds back its
// timer passes meanwhile.
//
// Below the options, "Start Chronoly when I log in" shows whether the
// desktop's autostart entry is there; "&OK" writes or removes it.

#include <QCoroTask>
#include <QDialog>
#include <functional>

class QCheckBox;

#include "app/desktop/frame/settings.h"
#include "app/desktop/widgets/message_box_prompter.h"
#include "platform/login_start.h"
#include "runtime/task.h"
#include "store/records/record_store.h"

namespace chronoly {

inline constexpr const char* kSetupSection = "Setup";

// Holds the Schedule and ToDo tables open (use counts) while the window is
// open. `clearScriptQueue` empties the script queue; none while there is
// no script engine, and the command then only asks and confirms. Without
// `loginStart` the log-in check box is unavailable.
// REQUIRES: `store`, `settings` and `loginStart` outlive the call.
QCoro::Task<void> runSetup(QWidget* parent, RecordStore& store, Settings& settings,
                           std::function<void()> clearScriptQueue,
                           LoginStart* loginStart = nullptr);

class SetupWindow final : public QDialog {
    Q_OBJECT
public:
    SetupWindow(QWidget* parent, RecordStore& store, Settings& settings,
                std::function<void()> clearScriptQueue, LoginStart* loginStart = nullptr);

public slots:
    void done(int result) override;

private:
    // One command at a time; each asks first.
    void run(Task<void> command);
    // Saves the options and the autostart entry; a failure to write the
    // entry is shown before the window closes.
    void accepted();

    RecordStore& store_;
    Settings& settings_;
    std::function<void()> clearScriptQueue_;
    LoginStart* loginStart_;
    QCheckBox* startAtLogin_;
    MessageBoxPrompter prompter_{this};
    bool busy_ = false;
};

}  // namespace chronoly
