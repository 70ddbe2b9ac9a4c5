/*
 * Steps a progress job in a plain loop until it is done, and never reports a cancel.
 */
#include "search/progress.h"

namespace chronoly {

Task<bool> ImmediateProgressRunner::run(ProgressLook, ProgressJob& job) {
    for (;;) {
        const bool more = co_await job.step();
        if (!more) break;
    }
    co_return true;
}

}  // namespace chronoly
