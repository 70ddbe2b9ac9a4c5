#include "engine/housekeeping.h"

#include "runtime/ini_file.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

Message question(std::string text) {
    return Message{kHousekeepingCaption, std::move(text), MessageIcon::Exclamation,
                   button::kYes | button::kNo, button::kNo};
}

Message notice(std::string text) { return plainMessage(std::move(text), kHousekeepingCaption); }

// The failure as the runtime words it: the driver's own text for a driver
// error, else the code's text.
Message failure(const RecordStore& store, std::string caption, std::string_view phrase) {
    std::string text = store.error().message();
    text += phrase;
    return Message{std::move(caption), std::move(text), MessageIcon::Information, button::kOk,
                   button::kOk};
}

// Removes every record of `table` that `doomed` picks, reading in `key`
// order from the start. A read error ends the scan, a failed delete is
// reported and passed over; the closing notice follows either way.
template <typename Pick>
Task<void> removeRecords(RecordStore& store, Prompter& prompter, Table& table, int key, Pick doomed,
                         const char* failureCaption, const char* failurePhrase,
                         const char* doneText) {
    Record record = table.newRecord();
    bool reading = table.positionByKey(key);
    if (!reading) {
        const Message readFailure = failure(store, failureCaption, failurePhrase);
        co_await prompter.ask(readFailure);
    }
    while (reading) {
        if (!table.next(record)) {
            reading = false;
            if (store.error().code != err::kRecordNotAvailable) {
                const Message readFailure = failure(store, failureCaption, failurePhrase);
                co_await prompter.ask(readFailure);
            }
            continue;
        }
        if (doomed(record) && !table.erase()) {
            const Message deleteFailure = failure(store, failureCaption, failurePhrase);
            co_await prompter.ask(deleteFailure);
        }
    }
    const Message done = notice(doneText);
    co_await prompter.ask(done);
}

Task<void> removeFlaggedTasks(RecordStore& store, Prompter& prompter, int flag,
                              const char* questionText, const char* doneText) {
    const Message ask = question(questionText);
    const int answer = co_await prompter.ask(ask);
    if (answer != button::kYes) co_return;
    auto flagged = [flag](const Record& task) { return task.number(flag) != 0; };
    co_await removeRecords(store, prompter, store.schedule(), sch::KeyDateEnabled, flagged,
                           "Cannot Remove History", " error while removing history", doneText);
}

}  // namespace

Task<void> clearDisabledTasks(RecordStore& store, Prompter& prompter) {
    co_await removeFlaggedTasks(store, prompter, sch::Disabled, "Remove disabled tasks?",
                                "Disabled tasks removed.");
}

Task<void> clearCompletedTasks(RecordStore& store, Prompter& prompter) {
    co_await removeFlaggedTasks(store, prompter, sch::Completed, "Remove completed tasks?",
                                "Completed tasks removed.");
}

Task<void> clearToDoList(RecordStore& store, Prompter& prompter) {
    const Message ask = question("Clear To Do list?");
    const int answer = co_await prompter.ask(ask);
    if (answer != button::kYes) co_return;
    constexpr int kPhysicalOrder = -1;
    auto every = [](const Record&) { return true; };
    co_await removeRecords(store, prompter, store.todo(), kPhysicalOrder, every,
                           "Cannot Remove To Do List", " error while removing To Do entry",
                           "To Do list removed.");
}

Task<void> resetSavedWindowSettings(Prompter& prompter, std::string iniFile) {
    const Message ask = question("Reset saved window settings?");
    const int answer = co_await prompter.ask(ask);
    if (answer != button::kYes) co_return;
    // A key that cannot be written keeps its placement; there is nothing
    // the user could do about it here, and no message follows a reset.
    for (std::string_view section : kResetPlacementSections) {
        for (std::string_view key : kResetPlacementKeys) writeIniString(iniFile, section, key, "");
    }
}

Task<void> clearScriptQueue(Prompter& prompter, std::function<void()> clear) {
    const Message ask = question("Remove active scripts?");
    const int answer = co_await prompter.ask(ask);
    if (answer != button::kYes) co_return;
    if (clear) clear();
    const Message done = notice("All active scripts have been removed");
    co_await prompter.ask(done);
}

}  // namespace chronoly
