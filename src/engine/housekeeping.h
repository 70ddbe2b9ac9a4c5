#pragma once
// The Setup window's five housekeeping commands: removing disabled or
// completed tasks, clearing the to-do list, resetting saved window
// placements and emptying the script queue. Each asks first and acts only
// on Yes; what it cannot remove it reports and goes on where it can.
//
// REQUIRES of the record-store commands: the Schedule table (the windows'
// SCH declaration) and the ToDo table are open.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/prompter.h"
#include "runtime/task.h"
#include "store/records/record_store.h"

namespace chronoly {

inline constexpr const char* kHousekeepingCaption = "Housekeeping";

// Disabled tasks, history records included (they are disabled too).
Task<void> clearDisabledTasks(RecordStore& store, Prompter& prompter);
Task<void> clearCompletedTasks(RecordStore& store, Prompter& prompter);
Task<void> clearToDoList(RecordStore& store, Prompter& prompter);

// The windows whose saved placement a reset empties, in the order written.
// The category windows, the category picker and the search window keep
// theirs.
inline constexpr std::array<std::string_view, 17> kResetPlacementSections = {
    "BrowseSchedule",    "Main",           "Calendar",         "ViewToDo",
    "UpdateTodo",        "Setup",          "AddProgramWizard", "AddMessageWizard",
    "BrowseTodo",        "UpdateSchedule", "UpdateScripting",  "ViewScriptKeys",
    "AddScripting",      "ShowMessage",    "SystemInfo",       "AddTaskWizard",
    "SpecialEventWizard"};
inline constexpr std::array<std::string_view, 8> kResetPlacementKeys = {
    "Maximize", "XPosit", "YPosit", "Width", "Height", "?Browse:1", "?Browse:2", "WindowScaled"};

// Writes every key above empty, which reads as 0: each window opens at its
// designed placement next time. No message follows.
Task<void> resetSavedWindowSettings(Prompter& prompter, std::string iniFile);

// `clear` empties the script queue; without one there is no queue to
// empty, and the command still asks and confirms, so the user sees the
// same thing whether or not scripts have ever run.
Task<void> clearScriptQueue(Prompter& prompter, std::function<void()> clear);

}  // namespace chronoly
