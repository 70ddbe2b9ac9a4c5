#include "app/desktop/widgets/unattended_run.h"

namespace chronoly {

namespace {

// Set once by the program before its first window, read by the message
// boxes and the placement: a fact about the platform the whole process
// runs on, as the platform's name itself is.
Prompter* answerer = nullptr;

}  // namespace

bool isUnattendedPlatform(const QString& platformName) {
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

void setUnattendedRun(Prompter* newAnswerer) { answerer = newAnswerer; }

Prompter* unattendedAnswerer() { return answerer; }

}  // namespace chronoly
