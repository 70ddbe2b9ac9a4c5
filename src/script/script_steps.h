#pragma once
// The script of one task as its editing windows see it: the lines of the
// step list, a new step reserved in the table before its form opens, and a
// step swapped with its neighbour to change the playing order.
//
// Steps are ordered by SCR:KEYID (task, then sequence). Sequence numbers
// only order the steps: gaps are allowed and never closed, so a move swaps
// the numbers of two steps instead of renumbering the script.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/task.h"
#include "script/step_actions.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

// The widths of the list's two text columns.
inline constexpr std::size_t kStepActionWidth = 27;
inline constexpr std::size_t kStepDetailsWidth = 80;

// One line of the step list.
struct ScriptStepLine {
    std::string action;
    std::string details;
    std::int64_t id = 0;
    std::int64_t sequence = 0;
    // The stored record, for reading it back (Table::reget).
    std::string position;
    friend bool operator==(const ScriptStepLine&, const ScriptStepLine&) = default;
};

// What the list shows beside a step's action: the keystrokes, the window
// to focus, the wait in seconds, the DDE partner; nothing for a close.
// Trailing blanks dropped, at most kStepDetailsWidth characters.
std::string stepDetails(const Record& step);

// The steps of task `taskId` in playing order. nullopt after the standard
// read-error warning, when the table could not be read; the list then closes.
Task<std::optional<std::vector<ScriptStepLine>>> loadScriptSteps(RecordStore& store,
                                                                 std::int32_t taskId);

// Adds a "Send Keystrokes" step at the end of task `taskId`'s script at
// once, so that its number is taken before the user fills the form in. An
// add that fails is tried again with a number looked up afresh; after three
// failures in a row the user is asked whether to go on trying. The step as
// added (with its origin), or nullopt when the user gave up or the table
// could not be read (the user has been told).
Task<std::optional<Record>> primeNewStep(RecordStore& store, std::int32_t taskId);

enum class MoveDirection { Up, Down };

// Swaps the step stored at `position` with the step before it (Up) or after
// it (Down) in the same task, in three writes: the neighbour to a free
// number, the step to its new number, the neighbour to the step's old
// number. A failed write is reported ("Unable to move (4): " and so on)
// and ends the move; the writes before it stay. True when all three writes
// were made; false also when there is no neighbour in the same task, which
// is no error.
Task<bool> moveStep(RecordStore& store, const std::string& position, MoveDirection direction);

}  // namespace chronoly
