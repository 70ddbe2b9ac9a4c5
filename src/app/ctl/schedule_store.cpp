/*
 * Gives the task commands their access to the record store. A StoreSession joins a console
 * prompter, a file registry and a RecordStore for one command. It opens tables through use() and
 * remembers them, so its destructor releases them in reverse order. Helpers check that SM.KDB
 * exists, open the Schedule table, parse a task ID and read one task by key, each returning the
 * exit code to end with after writing why. forEachRecord walks a table in key order, and
 * readAllRecords collects that walk into a vector.
 */
#include "app/ctl/schedule_store.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "store/layout/tables.h"

namespace chronoly::ctl {

// Members are built in declaration order, so prompter_ and registry_ exist before store_ is given
// them.
StoreSession::StoreSession(std::ostream& err)
    : prompter_(err, std::string(kProgramName)),
      registry_(realFileSystem()),
      store_(prompter_, registry_) {}

StoreSession::~StoreSession() {
    // The last opened is released first, as the desktop's windows nest.
    for (auto it = used_.rbegin(); it != used_.rend(); ++it) store_.releaseTable(**it);
}

int StoreSession::use(const CommandLine& line, Table& table, std::ostream& err) {
    // A nullopt outcome, or one neither opened nor halted, falls through to the generic "cannot
    // open" message. Only tables that did open go into used_, so the destructor releases just
    // those.
    const std::optional<OpenOutcome> outcome = runToCompletion(store_.useTable(table));
    if (outcome && outcome->opened) {
        used_.push_back(&table);
        return exit_code::kSuccess;
    }
    // The halt text is how the desktop program would have ended.
    if (outcome && outcome->haltText) return failure(line, *outcome->haltText, err);
    return failure(line, "cannot open " + table.name(), err);
}

std::string StoreSession::errorText() { return takeErrorText(store_.savedError(), store_.error()); }

int requireScheduleFile(const CommandLine& line, std::ostream& err) {
    std::error_code ec;
    // The error_code overload keeps a failed check from throwing, and reports it apart from a
    // plain absence of the file.
    const bool exists = std::filesystem::exists(kScheduleFile, ec);
    if (ec) {
        return failure(line, std::string("cannot look for ") + kScheduleFile + ": " + ec.message(),
                       err);
    }
    if (!exists) {
        return failure(line, std::string("there is no schedule here (no ") + kScheduleFile + ")",
                       err);
    }
    return exit_code::kSuccess;
}

int openSchedule(StoreSession& session, const CommandLine& line, MissingFile missing,
                 std::ostream& err) {
    // With Create the check is skipped, so use() may create the missing table.
    if (missing == MissingFile::Refuse) {
        const int code = requireScheduleFile(line, err);
        if (code != exit_code::kSuccess) return code;
    }
    return session.use(line, session.schedule(), err);
}

std::optional<std::int32_t> parseTaskId(std::string_view text) {
    // The range 1 to INT32_MAX makes the cast below lossless: "0", "-3" or "2147483648" all give
    // nullopt.
    const std::optional<std::int64_t> id =
        parseWholeNumber(text, 1, std::numeric_limits<std::int32_t>::max());
    if (!id) return std::nullopt;
    return static_cast<std::int32_t>(*id);
}

int readTask(StoreSession& session, const CommandLine& line, std::int32_t id, Record* task,
             std::ostream& err) {
    Table& schedule = session.schedule();
    Record probe = schedule.newRecord();
    probe.setNumber(sch::Id, id);
    // next() can return a record with another ID, so the ID is compared, and a mismatch counts as
    // not found.
    if (schedule.positionAtKeyValue(sch::KeyId, probe) && schedule.next(*task) &&
        task->number(sch::Id) == id) {
        return exit_code::kSuccess;
    }
    const int code = session.store().error().code;
    // Code 0 (as after a mismatched ID) or record-not-available both mean the task is absent. Any
    // other code is a failed read and is shown with the store's text.
    if (code == 0 || code == err::kRecordNotAvailable) {
        return failure(line, "no task with ID " + std::to_string(id), err);
    }
    return failure(line, "cannot read the schedule: " + session.errorText(), err);
}

int openTaskOfOperand(StoreSession& session, const CommandLine& line, Record* task,
                      std::ostream& err) {
    // The caller must have made sure a first operand exists.
    const std::optional<std::int32_t> id = parseTaskId(line.operands[0]);
    if (!id) {
        return usageError(*line.command,
                          "bad task ID '" + line.operands[0] + "' (a whole number from 1)", err);
    }
    // The ID is judged before any file is touched, so a malformed ID never opens the schedule.
    const int opened = openSchedule(session, line, MissingFile::Refuse, err);
    if (opened != exit_code::kSuccess) return opened;
    return readTask(session, line, *id, task, err);
}

bool readAllRecords(Table& table, int key, std::vector<Record>* records) {
    return forEachRecord(table, key, [records](const Record& r) { records->push_back(r); });
}

bool forEachRecord(Table& table, int key, const std::function<void(const Record&)>& visit) {
    // key -1 walks in record-number order.
    if (!table.positionByKey(key)) return false;
    Record record = table.newRecord();
    while (table.next(record)) visit(record);
    // True only when the walk ended on record-not-available, the table's end; any other error
    // stopped it early.
    return table.store().error().code == err::kRecordNotAvailable;
}

}  // namespace chronoly::ctl
