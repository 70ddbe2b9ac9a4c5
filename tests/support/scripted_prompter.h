#pragma once
// A prompter for tests: it answers from a script of buttons (the default
// button once the script runs out) and keeps every message it was shown.

#include <deque>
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

    std::deque<int> answers;
    std::vector<Message> shown;
};

}  // namespace chronoly::testing_support
