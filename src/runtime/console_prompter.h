#pragma once
// Messages where nobody is there to answer (the command line, or the
// desktop program on a platform without a screen): each message is written
// to a stream as one line and answered at once with its default button, the
// choice a message box would preselect.

#include <ostream>
#include <string>

#include "runtime/prompter.h"

namespace chronoly {

class ConsolePrompter final : public Prompter {
public:
    ConsolePrompter(std::ostream& err, std::string programName)
        : err_(err), programName_(std::move(programName)) {}

    // "program: Caption: text", and for a question the answer given.
    void show(const Message& message, std::function<void(int)> answered) override;
    // "program: text", once for each wait.
    void beginWaiting(const std::string& text) override;

private:
    std::ostream& err_;
    std::string programName_;
};

}  // namespace chronoly
