#pragma once
// Messages and questions to the user, as one interface: message boxes in
// the desktop program, stderr and the default button in the command line,
// scripted answers in tests. Asking is awaitable, so that a window waiting
// for an answer never blocks another.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/callback_awaitable.h"

namespace chronoly {

enum class MessageIcon { None, Information, Exclamation };

// Buttons, also the values a message returns.
namespace button {
inline constexpr int kOk = 1;
inline constexpr int kYes = 2;
inline constexpr int kNo = 4;
inline constexpr int kRetry = 16;
inline constexpr int kCancel = 64;
}  // namespace button

struct Message {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::Information;
    int buttons = button::kOk;  // the buttons shown, OR-ed
    int defaultButton = button::kOk;
    friend bool operator==(const Message&, const Message&) = default;
};

// A message with no icon and only an OK button.
inline Message plainMessage(std::string text, std::string caption = {}) {
    return Message{std::move(caption), std::move(text), MessageIcon::None, button::kOk,
                   button::kOk};
}

class Prompter {
public:
    virtual ~Prompter() = default;

    // Shows `message` and calls `answered` with the button that closed it,
    // at once or later.
    virtual void show(const Message& message, std::function<void(int)> answered) = 0;

    // co_await prompter.ask(message) gives the button pressed. Pass a named
    // message: GCC 12 may destroy a temporary built inside a co_await twice.
    CallbackAwaitable<int> ask(const Message& message);

    // A wait for something outside the program, such as another program
    // holding the record file locked: `text` says what the program waits
    // for, and stays in view from beginWaiting() to endWaiting() without
    // blocking anything. Nothing is shown where nobody would see it.
    virtual void beginWaiting(const std::string& /*text*/) {}
    virtual void endWaiting() {}
    // Calls `resumed` once `delay` has passed: true, or false when the user
    // has chosen to stop waiting. Here the thread simply sleeps; the desktop
    // goes on with its event loop meanwhile.
    virtual void pause(std::chrono::milliseconds delay, std::function<void(bool)> resumed) {
        std::this_thread::sleep_for(delay);
        resumed(true);
    }
    // co_await prompter.waitFor(delay): whether to go on waiting.
    CallbackAwaitable<bool> waitFor(std::chrono::milliseconds delay) {
        return CallbackAwaitable<bool>(
            [this, delay](std::function<void(bool)> resumed) { pause(delay, std::move(resumed)); });
    }
};

inline CallbackAwaitable<int> Prompter::ask(const Message& message) {
    return CallbackAwaitable<int>(
        [this, message](std::function<void(int)> answered) { show(message, std::move(answered)); });
}

// Answers every message with its default button and keeps what it was shown.
class DefaultAnswerPrompter final : public Prompter {
public:
    void show(const Message& message, std::function<void(int)> answered) override {
        shown.push_back(message);
        answered(message.defaultButton);
    }
    std::vector<Message> shown;
};

}  // namespace chronoly
