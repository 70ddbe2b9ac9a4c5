/*
 * Chooses the display by counting open message windows: the window path returns at once without
 * waiting, while the box path waits until the user answers.
 */
#include "engine/task_actions.h"

#include "runtime/text.h"
#include "store/layout/tables.h"

namespace chronoly {

Task<void> showTaskMessage(const Record& task, MessageWindows& messages, Prompter& prompter,
                           int windowLimit) {
    std::string text = task.memo();
    if (messages.openCount() < windowLimit) {
        text.resize(1024, ' ');
        messages.open(text);
        co_return;
    }
    const Message box = plainMessage(trimRight(text));
    co_await prompter.ask(box);
}

}  // namespace chronoly
