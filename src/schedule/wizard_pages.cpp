#include "schedule/wizard_pages.h"

#include "schedule/task_rules.h"

namespace chronoly {

namespace {

using namespace page_part;

constexpr const char* kDescribeLine =
    "Select the category and optionally enter a brief description or \"title\".";
constexpr const char* kDescribeNextLine =
    "Next, select the category and optionally enter a brief description or \"title\".";
constexpr const char* kStartLine =
    "If you're using Windows 95, you can enter \"START \" and a document name.";
constexpr const char* kWhenLines =
    "These options determine\nwhen and how often this\ntask will be performed.";
constexpr const char* kAdvancedLine =
    "Finally, here are some advanced features you may wish to use...";

constexpr WizardPage kMessagePages[] = {
    {"&Message", "Message to display...", kCategory | kMessage, kDescribeLine},
    {"&When", "When to display it...", kWhen, kWhenLines},
    {"&Advanced", "The fancy stuff...", kAdvanced, kAdvancedLine},
};

constexpr WizardPage kProgramPages[] = {
    {"&Command", "Application to start...", kCommand, kStartLine},
    {"&When", "When to start it...", kWhen, kWhenLines},
    {"&Category", "Describing it...", kCategory, kDescribeNextLine},
    {"&Advanced", "The fancy stuff...", kAdvanced, kAdvancedLine},
};

constexpr WizardPage kTaskPages[] = {
    {"&Task", "What needs to be done?", kTaskType,
     "This wizard schedules a new task to perform.  Enter the type of task here..."},
    {"&Category", "Describing it...", kCategory, kDescribeNextLine},
    {"&Command", "Application to start...", kCommand, kStartLine},
    {"&Message", "Message to display...", kMessage},
    {"&When", "When to do it...", kWhen, kWhenLines},
    {"&Advanced", "The fancy stuff...", kAdvanced, kAdvancedLine},
};

constexpr WizardPage kSpecialEventPages[] = {
    {"&Task", "Rescheduling...", kTaskType | kCategory,
     "This is useful when the day a task is normally scheduled is a holiday, or\n"
     "must be changed temporarily because of some other special event.\n"
     "This wizard copies an existing task to create a special event.\n"
     "You may modify the information here or press Next."},
    {"&Command", "Application to start...", kCommand},
    {"&Message", "Message to display...", kMessage},
    {"&When", "When to do it...", kWhen,
     "These options determine when this task will be performed."},
    {"&Advanced", "The fancy stuff...", kAdvanced, kAdvancedLine},
};

// One way on from a page: to `page`, or to `forType` when the task is of
// type `type`.
struct Way {
    int page = 0;
    std::string_view type = {};
    int forType = 0;

    int from(std::string_view taskType) const {
        return !type.empty() && taskType == type ? forType : page;
    }
};

struct Step {
    Way next;
    Way back;
};

// Indexed by page - 1.
constexpr Step kTaskSteps[] = {
    {{2}, {0}},
    {{3, kDisplayMessage, 4}, {1}},
    {{4, kRunProgram, 5}, {2}},
    {{5}, {3, kDisplayMessage, 2}},
    {{6}, {4, kRunProgram, 3}},
    {{0}, {5}},
};

constexpr Step kSpecialEventSteps[] = {
    {{2, kDisplayMessage, 3}, {0}},
    {{3, kRunProgram, 4}, {1}},
    {{4}, {2, kDisplayMessage, 1}},
    {{5}, {3, kRunProgram, 2}},
    {{0}, {4}},
};

std::span<const Step> stepsOf(WizardKind kind) {
    switch (kind) {
        case WizardKind::Task:
            return kTaskSteps;
        case WizardKind::SpecialEvent:
            return kSpecialEventSteps;
        case WizardKind::Message:
        case WizardKind::Program:
            break;
    }
    return {};
}

int pageCount(WizardKind kind) { return static_cast<int>(wizardPages(kind).size()); }

}  // namespace

std::span<const WizardPage> wizardPages(WizardKind kind) {
    switch (kind) {
        case WizardKind::Message:
            return kMessagePages;
        case WizardKind::Program:
            return kProgramPages;
        case WizardKind::Task:
            return kTaskPages;
        case WizardKind::SpecialEvent:
            return kSpecialEventPages;
    }
    return {};
}

int nextPage(WizardKind kind, int page, std::string_view taskType) {
    if (page < 1 || page > pageCount(kind)) return 0;
    const std::span<const Step> steps = stepsOf(kind);
    if (steps.empty()) return page < pageCount(kind) ? page + 1 : 0;
    return steps[page - 1].next.from(taskType);
}

int previousPage(WizardKind kind, int page, std::string_view taskType) {
    if (page < 1 || page > pageCount(kind)) return 0;
    const std::span<const Step> steps = stepsOf(kind);
    if (steps.empty()) return page - 1;
    return steps[page - 1].back.from(taskType);
}

PageButtons pageButtons(WizardKind kind, int page) {
    const bool last = page == pageCount(kind);
    return {page > 1, !last, last};
}

}  // namespace chronoly
