/*
 * Checks that the console prompter writes each message as a single line to the given stream,
 * prefixed with the program name, and answers at once with the message's default button.
 */
#include "runtime/console_prompter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace chronoly {
namespace {

TEST(ConsolePrompter, WritesTheMessageAndAnswersWithItsDefault) {
    struct Case {
        Message message;
        std::string written;
    };
    // Trailing spaces in a title are dropped, and an empty title leaves out the "title: " part. A
    // newline is written as a backslash and n, so the message stays on one line, while a backslash
    // in the text is kept as it is. A message offering only OK gets no "[answered ...]" suffix;
    // one with more buttons names the default it answered.
    const Case cases[] = {
        {{"Record Retrieval Error", "Error: (File Not Found (2)) reading", MessageIcon::Information,
          button::kOk, button::kOk},
         "chronolyctl: Record Retrieval Error: Error: (File Not Found (2)) reading\n"},
        {{"Auto Increment Error", "Attempts failed.", MessageIcon::Information,
          button::kRetry | button::kCancel, button::kCancel},
         "chronolyctl: Auto Increment Error: Attempts failed. [answered Cancel]\n"},
        {{"Invalid Key", "Rebuild?", MessageIcon::Exclamation, button::kYes | button::kNo,
          button::kYes},
         "chronolyctl: Invalid Key: Rebuild? [answered Yes]\n"},
        {{"Error Starting no-such-program" + std::string(66, ' '), "Run code 2", MessageIcon::None,
          button::kOk, button::kOk},
         "chronolyctl: Error Starting no-such-program: Run code 2\n"},
        {{"", "two\nlines", MessageIcon::None, button::kOk, button::kOk},
         "chronolyctl: two\\nlines\n"},
        {{"File Access Error", "File (SM\\!Schedule) could not be opened.",
          MessageIcon::Information, button::kOk, button::kOk},
         "chronolyctl: File Access Error: File (SM\\!Schedule) could not be opened.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::ostringstream err;
        ConsolePrompter prompter(err, "chronolyctl");
        int answer = 0;
        prompter.show(c.message, [&](int button) { answer = button; });
        // The answer is checked right after `show` returns, so the prompter calls back before
        // returning.
        EXPECT_EQ(answer, c.message.defaultButton);
        EXPECT_EQ(err.str(), c.written);
    }
}

}  // namespace
}  // namespace chronoly
