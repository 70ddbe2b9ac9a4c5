#pragma once
// The record store's messages on the command line: nobody is there to
// answer, so each message is written to stderr and answered at once with
// its default button, the choice the desktop's dialog would preselect.

#include <ostream>

#include "runtime/prompter.h"

namespace chronoly::ctl {

class ConsolePrompter final : public Prompter {
public:
    explicit ConsolePrompter(std::ostream& err) : err_(err) {}

    // "chronolyctl: Caption: text", and for a question the answer given.
    void show(const Message& message, std::function<void(int)> answered) override;

private:
    std::ostream& err_;
};

}  // namespace chronoly::ctl
