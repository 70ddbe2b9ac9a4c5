#pragma once
// A prompter for tests: it answers from a script of buttons (the default
// button once the script runs out) and keeps every message it was shown,
// and every wait it was told of. A wait's looks ask `onPause` whether to go
// on, at once; without it they sleep as the command line's do and go on.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/prompter.h"

namespace chronoly::testing_support {

class ScriptedPrompter final : public Prompter {
public:
    void show(const Message& message, std::function<void(int)> answered) override {
        shown.push_back(message);
        int answer = message.defaultButton;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        answered(answer);
    }

    void beginWaiting(const std::string& text) override {
        waits.push_back(text);
        waiting = true;
    }
    void endWaiting() override { waiting = false; }
    void pause(std::chrono::milliseconds delay, std::function<void(bool)> resumed) override {
        if (!onPause) {
            Prompter::pause(delay, std::move(resumed));
            return;
        }
        resumed(onPause());
    }

    std::deque<int> answers;
    std::vector<Message> shown;
    std::vector<std::string> waits;
    bool waiting = false;
    std::function<bool()> onPause;
};

}  // namespace chronoly::testing_support
