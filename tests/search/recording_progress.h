#pragma once
// A progress runner for tests: steps a job to its end (or cancels it after
// a given number of ticks) and keeps what a window would have shown.

#include <optional>
#include <string>
#include <vector>

#include "search/progress.h"

namespace chronoly::testing_support {

class RecordingProgress final : public ProgressRunner {
public:
    struct Run {
        ProgressLook look;
        int ticks = 0;
        std::vector<std::string> percents;  // each change, as shown
        std::string lastCount;
        bool cancelled = false;
    };

    Task<bool> run(ProgressLook look, ProgressJob& job) override {
        Run r{look, 0, {}, {}, false};
        for (;;) {
            if (cancelAfterTicks && r.ticks == *cancelAfterTicks) {
                r.cancelled = true;
                cancelAfterTicks.reset();
                break;
            }
            const bool more = co_await job.step();
            ++r.ticks;
            const std::string percent = job.percentText();
            if (r.percents.empty() || r.percents.back() != percent) r.percents.push_back(percent);
            r.lastCount = job.countText();
            if (!more) break;
        }
        runs.push_back(r);
        co_return !r.cancelled;
    }

    std::optional<int> cancelAfterTicks;
    std::vector<Run> runs;
};

}  // namespace chronoly::testing_support
