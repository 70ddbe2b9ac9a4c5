#pragma once
// The record store as the task commands use it. Every read and change goes
// through the store's operations, which lock and commit as the desktop
// program's do, so that chronolyctl can run beside it on the same files.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ctl/command_line.h"
#include "runtime/console_prompter.h"
#include "store/records/record_store.h"

namespace chronoly::ctl {

// The record store of one command run, on the record files of the current
// directory. Its registry is its own, so no file stays open past the
// command; the tables it opened are released at its end.
class StoreSession {
public:
    explicit StoreSession(std::ostream& err);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    RecordStore& store() { return store_; }
    Table& schedule() { return store_.schedule(); }

    // Opens `table` through the record store, which creates a missing table
    // and mends what it can. kSuccess, or after writing why, kFailure.
    int use(const CommandLine& line, Table& table, std::ostream& err);

    // The store's last error as users read it: "File Not Found (2)".
    std::string errorText();

private:
    ConsolePrompter prompter_;
    RecordFileRegistry registry_;
    RecordStore store_;
    std::vector<Table*> used_;
};

// The record file of the tasks, in the current directory.
inline constexpr const char* kScheduleFile = "SM.KDB";

// What a command does without SM.KDB: only `add` has something to put in
// a new one; the others say there is no schedule rather than create it.
enum class MissingFile { Refuse, Create };

// Whether the record file of the tasks is here. kSuccess, or after writing
// why, kFailure.
int requireScheduleFile(const CommandLine& line, std::ostream& err);

// Opens the Schedule table for `line`'s command. kSuccess, or the exit code
// to end with after writing why.
int openSchedule(StoreSession& session, const CommandLine& line, MissingFile missing,
                 std::ostream& err);

// A task ID as typed: a whole number from 1 to 2147483647.
std::optional<std::int32_t> parseTaskId(std::string_view text);

// Reads the task with SCH:ID `id`. kSuccess, or after writing why (an
// unknown ID, a read that failed), kFailure.
int readTask(StoreSession& session, const CommandLine& line, std::int32_t id, Record* task,
             std::ostream& err);

// For the commands whose first operand is a task ID: checks it, opens the
// schedule (never creating it) and reads the task. kSuccess, or the exit code to end with.
int openTaskOfOperand(StoreSession& session, const CommandLine& line, Record* task,
                      std::ostream& err);

// Every record of `table` in `key` order (-1: record-number order),
// appended. False when a read failed; the store's error tells why.
bool readAllRecords(Table& table, int key, std::vector<Record>* records);

// The same, each record handed to `visit` as it is read and none kept, so
// that memory stays flat however long the table is.
bool forEachRecord(Table& table, int key, const std::function<void(const Record&)>& visit);

}  // namespace chronoly::ctl
