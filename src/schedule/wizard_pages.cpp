#include "schedule/wizard_pages.h"

#include "schedule/task_rules.h"

namespace chronoly {

namespace {

using namespace page_part;

constexpr WizardPage kMessagePages[] = {
    {"&Message", "Message to display...", kCategory | kMessage},
    {"&When", "When to display it...", kWhen},
    {"&Advanced", "The fancy stuff...", kAdvanced},
};

constexpr WizardPage kProgramPages[] = {
    {"&Command", "Application to start...", kCommand},
    {"&When", "When to start it...", kWhen},
    {"&Category", "Describing it...", kCategory},
    {"&Advanced", "The fancy stuff...", kAdvanced},
};

constexpr WizardPage kTaskPages[] = {
    {"&Task", "What needs to be done?", kTaskType},
    {"&Category", "Describing it...", kCategory},
    {"&Command", "Application to start...", kCommand},
    {"&Message", "Message to display...", kMessage},
    {"&When", "When to do it...", kWhen},
    {"&Advanced", "The fancy stuff...", kAdvanced},
};

constexpr WizardPage kSpecialEventPages[] = {
    {"&Task", "Rescheduling...", kTaskType | kCategory},
    {"&Command", "Application to start...", kCommand},
    {"&Message", "Message to display...", kMessage},
    {"&When", "When to do it...", kWhen},
    {"&Advanced", "The fancy stuff...", kAdvanced},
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
