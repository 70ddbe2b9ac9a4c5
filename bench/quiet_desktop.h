#pragma once
// The desktop around the scheduler, doing nothing: what the engine's
// benchmarks give it in place of the frame, the sound and the message
// windows.

#include <cstdint>
#include <string>

#include "engine/scheduler_services.h"

namespace chronoly {

class NullFrame final : public SchedulerFrame {
public:
    bool isMinimised() const override { return false; }
    void restoreFromTray() override {}
    void setCaption(const std::string&) override {}
    void setTrayTip(const std::string&) override {}
};

class NullSound final : public SoundPlayer {
public:
    void play(const std::string&) override {}
};

class CountingMessageWindows final : public MessageWindows {
public:
    // Windows are never really open, so the limit of open windows never
    // turns a message into a box that waits for the user.
    int openCount() const override { return 0; }
    void open(const std::string&) override { ++opened; }
    std::uint64_t opened = 0;
};

}  // namespace chronoly
