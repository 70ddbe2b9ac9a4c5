#pragma once
// Runs where nobody sees the program's windows: the offscreen and minimal
// platforms. The program notes this once at start-up. From then on every
// message box is handed to the answerer instead, which answers it at once
// with its default button (and says so on stderr), so that a question can
// never hold the scheduler up for good; and window placements are not
// saved, since a window nobody placed has no place worth keeping.

#include <QString>

#include "runtime/prompter.h"

namespace chronoly {

// Whether nobody can see or answer windows on the Qt platform so named.
bool isUnattendedPlatform(const QString& platformName);

// `answerer` answers every message from now on; null: message boxes again.
// REQUIRES: `answerer` outlives its use.
void setUnattendedRun(Prompter* answerer);
// The answerer of an unattended run; null in an attended one.
Prompter* unattendedAnswerer();

// An unattended run for as long as it lives (when `answerer` is not null).
class UnattendedRunScope {
public:
    explicit UnattendedRunScope(Prompter* answerer) { setUnattendedRun(answerer); }
    ~UnattendedRunScope() { setUnattendedRun(nullptr); }
    UnattendedRunScope(const UnattendedRunScope&) = delete;
    UnattendedRunScope& operator=(const UnattendedRunScope&) = delete;
};

}  // namespace chronoly
