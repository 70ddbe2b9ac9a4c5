#pragma once
// What the scheduler needs from the desktop around it, as small interfaces:
// the main frame (caption, tray), the sound, the message windows, the start
// of programs and the script queue. The desktop program implements them
// with Qt; tests and the command line use their own.

#include <cstdint>
#include <string>

#include "runtime/task.h"

namespace chronoly {

class SchedulerFrame {
public:
    virtual ~SchedulerFrame() = default;
    virtual bool isMinimised() const = 0;
    // Brings the frame back from the tray (or from its minimised state).
    virtual void restoreFromTray() = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // The tray icon's tip; ignored while no icon is shown.
    virtual void setTrayTip(const std::string& tip) = 0;
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing a WAV file and returns at once; a file that cannot be
    // played is ignored.
    virtual void play(const std::string& file) = 0;
};

class MessageWindows {
public:
    virtual ~MessageWindows() = default;
    virtual int openCount() const = 0;
    // Opens a message window showing its own copy of `text`.
    virtual void open(const std::string& text) = 0;
};

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts `command` in `directory` (empty: the current one) and queues
    // the script of task `taskId`. The start result: 32 or more is success,
    // below 32 a failure code.
    virtual Task<int> runTaskProgram(std::int32_t taskId, std::string command,
                                     std::string directory) = 0;
};

class ScriptQueueRunner {
public:
    virtual ~ScriptQueueRunner() = default;
    virtual bool hasSteps() const = 0;
    // Performs (at most) one queued script step.
    virtual Task<void> processOne() = 0;
};

// The settings the scheduler reads; the frame keeps them current.
struct SchedulerSettings {
    bool active = true;
    bool noTray = false;
    std::int32_t historyExpires = 0;  // days; 0: never purge
    bool removeUncompleted = false;
};

}  // namespace chronoly
