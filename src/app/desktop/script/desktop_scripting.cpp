/*
 * Builds the script executor from the platform's program launcher, the X window system and key
 * player, and the D-Bus command channel, and delivers keys from a timer. The injector wakes that
 * timer and the timer stops itself.
 */
#include "app/desktop/script/desktop_scripting.h"

#include <unistd.h>

namespace chronoly {

DesktopScripting::DesktopScripting(RecordStore& store, const Clock& clock)
    : windows_({}, ::getpid()),
      keys_(injector_, layout_),
      executor_({store, clock, programs_, windows_, keys_, commands_}) {
    keyPump_.setInterval(kKeyPumpMilliseconds);
    QObject::connect(&keyPump_, &QTimer::timeout, [this] {
        injector_.deliver(kKeysPerPump);
        if (!injector_.playing()) keyPump_.stop();
    });
    // Whenever the injector calls its wake-up, the pump starts again. It delivers up to 32 keys
    // every 5 ms and stops once nothing is playing.
    injector_.setWakeUp([this] { keyPump_.start(); });
}

Task<int> DesktopScripting::runTaskProgram(std::int32_t taskId, std::string command,
                                           std::string directory) {
    return executor_.runTaskProgram(taskId, std::move(command), std::move(directory));
}

Task<void> DesktopScripting::processOne() { return executor_.processScriptQueue(); }

}  // namespace chronoly
