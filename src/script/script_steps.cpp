/*
 * Reads and edits the Scripting table through the store's table. loadScriptSteps walks one task's
 * records from a probe below its lowest key. primeNewStep adds a step numbered by nextSequence.
 * moveStep swaps a step's sequence number with its neighbour's by way of a parked number. Read
 * problems end in warning 35 with nullopt, and write problems in a message naming the stage that
 * failed.
 */
#include "script/script_steps.h"

#include "store/file/key_encoding.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// Used both as the warning argument and as the caption of move-failure messages.
constexpr const char* kTableName = "Scripting";

// A neighbour's number is parked here while the two steps trade numbers,
// so that neither write collides with the other step.
constexpr std::int64_t kParkingBase = 999'999;

std::string trimmed(std::string text) {
    // A text of blanks only gives npos, and npos + 1 wraps to 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A probe on the first (lowest) or past the last (highest) possible key of
// a task's steps.
Record taskBoundary(std::int32_t taskId, bool highest) {
    Record probe(scriptingTable());
    probe.setNumber(scr::Id, taskId);
    // Sets key component 1 of SCR:KEYID to its lowest or highest value, so the probe sorts before
    // or after every real step of the task.
    setKeyComponentExtreme(scriptingTable().keys[scr::KeyId], 1, highest, probe);
    return probe;
}

// The highest sequence of the task's steps plus one, 1 for a task without
// steps; nullopt after the read-error warning.
Task<std::optional<std::int64_t>> nextSequence(RecordStore& store, std::int32_t taskId) {
    Table& scripting = store.scripting();
    const Record probe = taskBoundary(taskId, true);
    Record last = scripting.newRecord();
    // previous reads the last record before the probe: the task's highest step, or a step of an
    // earlier task when this one has none. Example: sequences 1, 2 and 5 give 6.
    if (scripting.positionAtKeyValue(scr::KeyId, probe) && scripting.previous(last)) {
        if (last.number(scr::Id) != taskId) co_return std::int64_t{1};
        co_return last.number(scr::Sequence) + 1;
    }
    // Having no record before the probe, as in an empty table, also means this is the first step.
    if (store.error().code == err::kRecordNotAvailable) co_return std::int64_t{1};
    co_await store.showWarning(35, kTableName);
    co_return std::nullopt;
}

// "Unable to move (stage): " and what the last operation failed with.
Task<void> reportMoveFailure(RecordStore& store, int stage) {
    Message message;
    message.caption = kTableName;
    message.text = "Unable to move (" + std::to_string(stage) + "): " + store.error().message();
    co_await store.prompter().ask(message);
}

}  // namespace

std::string stepDetails(const Record& step) {
    const std::string action = step.text(scr::Action);
    std::string details;
    if (action == step_action::kSendKeystrokes) {
        details = step.text(scr::Keystrokes);
    } else if (action == step_action::kDde) {
        // DDE details are the type, application name and topic, each as stored, joined by single
        // blanks.
        details = step.text(scr::DdeType) + " " + step.text(scr::DdeApplicationName) + " " +
                  step.text(scr::DdeApplicationTopic);
    } else if (action == step_action::kSetFocus) {
        details = step.text(scr::FocusOnWindow);
    } else if (action == step_action::kWait) {
        details = std::to_string(step.number(scr::SecondsToWait)) + " seconds";
    }
    // The text is cut to width before trimming, so the result never ends in blanks.
    if (details.size() > kStepDetailsWidth) details.resize(kStepDetailsWidth);
    return trimmed(std::move(details));
}

Task<std::optional<std::vector<ScriptStepLine>>> loadScriptSteps(RecordStore& store,
                                                                 std::int32_t taskId) {
    Table& scripting = store.scripting();
    const Record probe = taskBoundary(taskId, false);
    std::vector<ScriptStepLine> lines;
    Record step = scripting.newRecord();
    if (scripting.positionAtKeyValue(scr::KeyId, probe)) {
        while (scripting.next(step)) {
            // The first record of another task ends the list.
            if (step.number(scr::Id) != taskId) co_return lines;
            lines.push_back(ScriptStepLine{step.text(scr::Action), stepDetails(step),
                                           step.number(scr::Id), step.number(scr::Sequence),
                                           TableHandle::positionOf(step)});
        }
        // Running off the end of the table is the normal end. Any other read error, and a probe
        // that cannot be positioned, lead to warning 35.
        if (store.error().code == err::kRecordNotAvailable) co_return lines;
    }
    co_await store.showWarning(35, kTableName);
    co_return std::nullopt;
}

Task<std::optional<Record>> primeNewStep(RecordStore& store, std::int32_t taskId) {
    Table& scripting = store.scripting();
    for (;;) {
        // Each attempt looks the number up again, so a number taken meanwhile by another add is
        // not tried twice.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<std::int64_t> sequence = co_await nextSequence(store, taskId);
            if (!sequence) co_return std::nullopt;
            Record step = scripting.newRecord();
            step.setNumber(scr::Id, taskId);
            step.setNumber(scr::Sequence, *sequence);
            step.setText(scr::Action, step_action::kSendKeystrokes);
            if (scripting.add(step)) co_return step;
        }
        // After three failed adds, warning 25 is shown. Retry starts another three attempts, and
        // any other answer gives up.
        const int answer = co_await store.showWarning(25);
        if (answer != button::kRetry) co_return std::nullopt;
    }
}

Task<bool> moveStep(RecordStore& store, const std::string& position, MoveDirection direction) {
    Table& scripting = store.scripting();
    Record step = scripting.newRecord();
    // Reading back with SCR:KEYID positions the table at the step, so previous or next then reads
    // its neighbour in key order.
    if (!scripting.reget(position, step, scr::KeyId)) co_return false;
    const std::int64_t sequence = step.number(scr::Sequence);

    Record neighbour = scripting.newRecord();
    const bool found =
        direction == MoveDirection::Up ? scripting.previous(neighbour) : scripting.next(neighbour);
    // A neighbour in another task, or none at all, means the step is already first or last, and
    // nothing is written.
    if (!found || neighbour.number(scr::Id) != step.number(scr::Id)) co_return false;
    const std::string neighbourPosition = TableHandle::positionOf(neighbour);

    // Example: neighbour sequence 3 is parked at 999,996.
    neighbour.setNumber(scr::Sequence, kParkingBase - neighbour.number(scr::Sequence));
    if (!scripting.put(neighbour)) {
        co_await reportMoveFailure(store, 4);
        co_return false;
    }
    // Example: moving 5 up past neighbour 3 writes the step as 4 and the neighbour as 5. With no
    // gap, moving 5 up past 4 needs the parking, because 4 is the neighbour's number until it
    // moves.
    const std::int64_t moved = direction == MoveDirection::Up ? sequence - 1 : sequence + 1;
    // The step is read again after the neighbour's write, before it is changed and put.
    bool written = scripting.reget(position, step);
    if (written) {
        step.setNumber(scr::Sequence, moved);
        written = scripting.put(step);
    }
    if (!written) {
        co_await reportMoveFailure(store, 5);
        co_return false;
    }
    written = scripting.reget(neighbourPosition, neighbour);
    if (written) {
        neighbour.setNumber(scr::Sequence, sequence);
        written = scripting.put(neighbour);
    }
    if (!written) {
        co_await reportMoveFailure(store, 6);
        co_return false;
    }
    co_return true;
}

}  // namespace chronoly
