#pragma once
// The script engine as the desktop program runs it: programs started by
// the platform's launcher, windows and keys on the X display, commands over
// the D-Bus session bus. The scheduler reaches it as its program launcher
// and its script queue.

#include <QTimer>

#include "engine/scheduler_services.h"
#include "platform/dbus/dbus_application_commands.h"
#include "platform/program_launcher.h"
#include "platform/x11/x11_key_injector.h"
#include "platform/x11/x11_window_system.h"
#include "script/key_player.h"
#include "script/script_executor.h"

namespace chronoly {

class DesktopScripting final : public ProgramLauncher, public ScriptQueueRunner {
public:
    // Keys go to the X server in small batches this often while they play.
    static constexpr int kKeyPumpMilliseconds = 5;
    static constexpr std::size_t kKeysPerPump = 32;

    DesktopScripting(RecordStore& store, const Clock& clock);

    Task<int> runTaskProgram(std::int32_t taskId, std::string command,
                             std::string directory) override;
    bool hasSteps() const override { return executor_.hasSteps(); }
    Task<void> processOne() override;

    ScriptExecutor& executor() { return executor_; }

private:
    LinuxProgramLauncher programs_;
    X11WindowSystem windows_;
    X11KeyInjector injector_;
    X11KeyboardLayout layout_;
    KeyPlayer keys_;
    DBusApplicationCommands commands_;
    ScriptExecutor executor_;
    QTimer keyPump_;
};

}  // namespace chronoly
