#pragma once
// The pages of the four wizards that add a task, in order, and where
// "&Next ->" and "<- &Back" lead from each. In the generic wizard and the
// special event wizard the way on depends on the task type at the moment
// the button is pressed, so going back and changing the type changes the
// pages that follow.

#include <span>
#include <string_view>

namespace chronoly {

enum class WizardKind { Message, Program, Task, SpecialEvent };

// What a page holds; a page may hold several of these.
namespace page_part {
inline constexpr int kTaskType = 1;
inline constexpr int kCategory = 2;  // with the description
inline constexpr int kCommand = 4;
inline constexpr int kMessage = 8;
inline constexpr int kWhen = 16;
inline constexpr int kAdvanced = 32;
}  // namespace page_part

struct WizardPage {
    const char* tab;
    const char* heading;
    int parts;
    // The explanatory lines under the heading, separated by '\n'.
    const char* lines = "";
};

// Page 1 is the first element.
std::span<const WizardPage> wizardPages(WizardKind kind);

// The page "&Next ->" or "<- &Back" goes to from `page` for a task of
// `taskType`; 0 where the button is hidden.
int nextPage(WizardKind kind, int page, std::string_view taskType);
int previousPage(WizardKind kind, int page, std::string_view taskType);

struct PageButtons {
    bool back = false;
    bool next = false;
    // Shown on the last page only, where it is also the default button;
    // "&Next ->" is the default everywhere else.
    bool finish = false;
    friend bool operator==(const PageButtons&, const PageButtons&) = default;
};

PageButtons pageButtons(WizardKind kind, int page);

}  // namespace chronoly
