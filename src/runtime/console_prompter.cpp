#include "runtime/console_prompter.h"

#include <string_view>

#include "runtime/text.h"

namespace chronoly {

namespace {

std::string_view buttonName(int button) {
    switch (button) {
        case button::kOk:
            return "OK";
        case button::kYes:
            return "Yes";
        case button::kNo:
            return "No";
        case button::kRetry:
            return "Retry";
        case button::kCancel:
            return "Cancel";
        default:
            return "?";
    }
}

// More than one bit: the message asked something.
bool isQuestion(int buttons) { return (buttons & (buttons - 1)) != 0; }

}  // namespace

// One message, one line. Backslashes stay single, as in table names like
// SM\!Schedule: the line is for reading, not for reading back.
void ConsolePrompter::show(const Message& message, std::function<void(int)> answered) {
    // Blanks that pad a caption or text (a command of 80 characters) would
    // only stretch the line.
    const std::string caption = trimRight(message.caption);
    err_ << programName_ << ": ";
    if (!caption.empty()) err_ << escapedForLine(caption, Backslashes::Keep) << ": ";
    err_ << escapedForLine(trimRight(message.text), Backslashes::Keep);
    if (isQuestion(message.buttons)) {
        err_ << " [answered " << buttonName(message.defaultButton) << ']';
    }
    err_ << '\n' << std::flush;
    answered(message.defaultButton);
}

void ConsolePrompter::beginWaiting(const std::string& text) {
    err_ << programName_ << ": " << escapedForLine(trimRight(text), Backslashes::Keep) << '\n'
         << std::flush;
}

}  // namespace chronoly
