#pragma once
// Long runs that go a few records per timer tick under a progress window:
// counting and clearing tags, and the schedule search. The run itself is
// plain C++ (a ProgressJob that does one tick's work per step); whoever
// drives it decides how ticks come: a progress window's timer in the
// desktop program, a plain loop in the command line and in tests.

#include <string>

#include "runtime/task.h"

namespace chronoly {

class ProgressJob {
public:
    virtual ~ProgressJob() = default;
    // One tick's work; false once the job is done. May ask the user
    // something (an error report), hence a task.
    virtual Task<bool> step() = 0;
    // What the window shows beside its fixed text; empty for nothing.
    virtual std::string percentText() const { return {}; }
    virtual std::string countText() const { return {}; }
};

// How the window of one kind of run looks.
struct ProgressLook {
    std::string windowName;  // CNTTAG_$PROGRESSWINDOW, ...
    std::string text;        // "Counting Tags"
    bool cancellable = false;
};

class ProgressRunner {
public:
    virtual ~ProgressRunner() = default;
    // Steps `job` until it is done; false when the user cancelled it first.
    // The look is taken by value: the run outlives the call that starts it.
    virtual Task<bool> run(ProgressLook look, ProgressJob& job) = 0;
};

// Runs every step at once and shows nothing.
class ImmediateProgressRunner final : public ProgressRunner {
public:
    Task<bool> run(ProgressLook look, ProgressJob& job) override;
};

}  // namespace chronoly
