#pragma once
// The checks a task window runs when its next date or its advance warning
// date is accepted, and the advance warning that RX40.INI may derive from
// the next date. Neither check blocks saving: a date that does not fit the
// schedule is kept after the warning, and an advance warning after the task
// is cleared.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/prompter.h"
#include "store/layout/record.h"

namespace chronoly {

inline constexpr const char* kDateMismatchCaption = "Warning";
inline constexpr const char* kDateMismatchText = "Date given does not match schedule type.";
inline constexpr const char* kWarningAfterTaskText =
    "Advanced Warning cannot be after scheduled task.";

// Section "Warning" of RX40.INI, which the user edits by hand and the
// program only reads: with "Active" not 0, a new next date carries an
// advance warning "Date" days and "Time" hundredths before it.
struct AdvanceWarningSettings {
    std::int32_t active = 0;
    std::int32_t days = 0;
    std::int32_t time = 0;
    friend bool operator==(const AdvanceWarningSettings&, const AdvanceWarningSettings&) = default;
};

AdvanceWarningSettings readAdvanceWarningSettings(const std::string& iniFile);

// The next date of `task` was accepted. Derives the advance warning when
// the settings ask for it: the day and the time are subtracted separately,
// without carrying across midnight, so an early time gives a negative
// warning time, stored as it is. The message to show when the date does
// not fit the schedule held in `task` (the date is kept).
std::optional<Message> acceptNextDate(Record& task, const AdvanceWarningSettings& settings);

// The advance warning date was accepted. A warning after the task clears
// the warning date and time; the message to show then.
std::optional<Message> acceptAdvanceWarningDate(Record& task);

}  // namespace chronoly
