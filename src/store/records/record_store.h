#pragma once
// The record store: the program's table declarations with their open
// counts, the error state every operation leaves, the standard warnings, and
// the open routine that creates missing tables, rebuilds damaged keys and
// recovers stale locks. Windows and the scheduler reach the tables only
// through here.
//
// The records themselves are values owned by whoever edits them; a Table
// keeps the position of its declaration, as the program's windows share it.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/prompter.h"
#include "runtime/task.h"
#include "store/file/table_handle.h"
#include "store/layout/record.h"
#include "store/records/error_state.h"

namespace chronoly {

class RecordStore;

class Table {
public:
    Table(RecordStore& store, const TableLayout& layout);

    const TableLayout& layout() const { return layout_; }
    // The declared name, used in messages ("SM\!Schedule").
    std::string name() const;
    int openCount() const { return openCount_; }
    TableHandle& driver() { return handle_; }
    RecordStore& store() { return store_; }
    Record newRecord() const { return Record(layout_); }

    // The record-store operations. Each leaves its outcome in the store's
    // error state and returns whether it succeeded.
    bool open();
    bool create();
    bool close();
    bool build();
    std::string send(std::string_view option);
    bool positionByKey(int key);
    bool positionAtKeyValue(int key, const Record& record);
    bool next(Record& record);
    bool previous(Record& record);
    bool add(Record& record);
    bool put(Record& record);
    bool erase();
    bool empty();
    std::string position() const { return handle_.position(); }
    bool reget(const std::string& position, Record& record, int key = -2);
    bool reset(int key, const std::string& position);
    void watch() { handle_.watch(); }
    bool duplicate(int key, const Record& record);
    std::uint32_t recordCount();

private:
    friend class RecordStore;
    bool record(const Status& status);

    RecordStore& store_;
    const TableLayout& layout_;
    TableHandle handle_;
    int openCount_ = 0;
};

// What opening a table came to: open, or the program must end with the
// halt text (after the user has seen why).
struct OpenOutcome {
    bool opened = false;
    std::optional<std::string> haltText;
};

class RecordStore {
public:
    // The tables' files are opened in the current directory.
    explicit RecordStore(Prompter& prompter, RecordFileRegistry& registry = processRegistry());
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    Table& schedule() { return *tables_[0]; }   // SCH, the windows' declaration
    Table& schedule1() { return *tables_[1]; }  // SCH1, the scheduler engine's
    Table& history() { return *tables_[2]; }
    Table& categories() { return *tables_[3]; }
    Table& todo() { return *tables_[4]; }
    Table& scripting() { return *tables_[5]; }
    Table& tagFile() { return *tables_[6]; }

    Prompter& prompter() { return prompter_; }
    RecordFileRegistry& registry() { return registry_; }

    // The outcome of the last operation.
    const ErrorState& error() const { return error_; }
    void setError(const Status& status) { error_ = ErrorState::of(status); }
    SavedError& savedError() { return saved_; }

    // Shows standard warning `number` (error text from SavedError, else
    // from the current error; SavedError is cleared) and gives the button
    // that closed it.
    Task<int> showWarning(int number, std::string_view first = {}, std::string_view second = {});

    // Opens a table, handling every failure: a missing table is created,
    // a locked file is recovered, damaged keys are rebuilt when the user
    // agrees. Anything it cannot mend ends with a halt text.
    Task<OpenOutcome> openTableChecked(Table& table, bool createAllowed = true,
                                       bool skipIfMissing = false);
    // Opens the table when no one uses it yet, and counts one more user.
    Task<OpenOutcome> useTable(Table& table);
    // One user less; the table closes with its last user.
    void releaseTable(Table& table);

    // Transactions, waiting up to `wait` for the files' locks.
    bool beginTransaction(std::initializer_list<Table*> tables,
                          std::chrono::milliseconds wait = std::chrono::seconds(2));
    bool commit();
    bool rollBack();
    // Keeps the current error in SavedError and rolls back the open
    // transaction, so that a later warning describes the failure.
    void saveErrorAndRollBack();

    // Set when an operation met a failure that ends the program (after the
    // user was told); the program then stops with this text.
    void requestHalt(std::string text) {
        if (!halt_) halt_ = std::move(text);
    }
    const std::optional<std::string>& haltRequested() const { return halt_; }

    // The next ID after the highest in `key` order (1 for an empty table);
    // nullopt after warning 35 when the table cannot be read.
    Task<std::optional<std::int32_t>> nextFreeId(Table& table, int key);

private:
    Prompter& prompter_;
    RecordFileRegistry& registry_;
    std::vector<std::unique_ptr<Table>> tables_;
    ErrorState error_;
    SavedError saved_;
    std::optional<std::string> halt_;
};

}  // namespace chronoly
