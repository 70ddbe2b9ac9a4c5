#pragma once
// Commands sent to other running applications over the desktop's message
// bus: a conversation with an application on a topic, in which a command
// is executed.

#include <functional>
#include <string>

namespace chronoly {

struct ApplicationCommand {
    std::string application;  // who to talk to
    std::string topic;        // where within it; blank: its usual place
    std::string command;
};

class ApplicationCommands {
public:
    virtual ~ApplicationCommands() = default;
    // Opens the conversation and, when it opened, executes the command and
    // closes it. `done` is called once with whether it opened, at once or
    // later; it is called within a few seconds even when the partner
    // never answers.
    virtual void execute(const ApplicationCommand& command, std::function<void(bool)> done) = 0;
};

}  // namespace chronoly
