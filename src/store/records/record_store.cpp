#include "store/records/record_store.h"

#include "store/layout/tables.h"
#include "store/records/standard_warnings.h"

namespace chronoly {

// ---- Table ----

Table::Table(RecordStore& store, const TableLayout& layout)
    : store_(store), layout_(layout), handle_(layout, store.registry()) {}

std::string Table::name() const {
    std::string name = layout_.declaredName;
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool Table::record(const Status& status) {
    store_.setError(status);
    return status.ok();
}

bool Table::open() { return record(handle_.open()); }
bool Table::create() { return record(handle_.create()); }
bool Table::close() { return record(handle_.close()); }
bool Table::build() { return record(handle_.build()); }

std::string Table::send(std::string_view option) {
    std::string reply;
    record(handle_.send(option, &reply));
    return reply;
}

bool Table::positionByKey(int key) { return record(handle_.positionByKey(key)); }
bool Table::positionAtKeyValue(int key, const Record& r) {
    return record(handle_.positionAtKeyValue(key, r));
}
bool Table::next(Record& r) { return record(handle_.next(r)); }
bool Table::previous(Record& r) { return record(handle_.previous(r)); }
bool Table::add(Record& r) { return record(handle_.add(r)); }
bool Table::put(Record& r) { return record(handle_.put(r)); }
bool Table::erase() { return record(handle_.erase()); }
bool Table::empty() { return record(handle_.empty()); }
bool Table::reget(const std::string& position, Record& r, int key) {
    return record(handle_.reget(position, r, key));
}
bool Table::reset(int key, const std::string& position) {
    return record(handle_.reset(key, position));
}

bool Table::duplicate(int key, const Record& r) {
    bool collides = false;
    record(handle_.duplicate(key, r, &collides));
    return collides;
}

std::uint32_t Table::recordCount() {
    std::uint32_t count = 0;
    record(handle_.recordCount(&count));
    return count;
}

// ---- RecordStore ----

namespace {

bool createdMeanwhile(const ErrorState& error) {
    return error.code == err::kDriverError && error.driverCode == driver_err::kTableExists;
}

// How often a wait for another program's lock looks again. Each look is a
// single try, so the windows never stall between looks.
constexpr auto kLockLookInterval = std::chrono::milliseconds(500);
// Long enough for a window saying so to appear before the next open blocks.
constexpr auto kNoticeShowing = std::chrono::milliseconds(100);

std::string lockWaitText(const Table& table) {
    return "Waiting for " + splitDeclaredName(table.layout().declaredName).path +
           ", which another program holds locked; going on as soon as it is free";
}

}  // namespace

RecordStore::RecordStore(Prompter& prompter, RecordFileRegistry& registry)
    : prompter_(prompter), registry_(registry) {
    for (const TableLayout* layout :
         {&scheduleTable(), &schedule1Table(), &historyTable(), &categoriesTable(), &todoTable(),
          &scriptingTable(), &tagFileTable()}) {
        tables_.push_back(std::make_unique<Table>(*this, *layout));
    }
}

Task<int> RecordStore::showWarning(int number, std::string_view first, std::string_view second) {
    const int code = saved_.holdsError() ? saved_.saved().code : error_.code;
    const std::string errorText = takeErrorText(saved_, error_);
    const StandardWarning warning = standardWarning(number, first, second, errorText, code);
    co_return co_await prompter_.ask(warning.message);
}

Task<OpenOutcome> RecordStore::openTableChecked(Table& table, bool createAllowed,
                                                bool skipIfMissing) {
    auto halt = [](int number) {
        return OpenOutcome{false, standardWarning(number, {}, {}, {}, 0).haltText};
    };
    table.open();
    if (error_.code == err::kFileLocked) {
        // Another program holds the file, and the wait may be long: the user
        // is told now, and the notice goes when the wait is over.
        prompter_.beginWaiting(lockWaitText(table));
        bool goOn = co_await prompter_.waitFor(kNoticeShowing);
        // A lock left by a process that has gone; the second open waits for it.
        table.send("Recover=10");
        table.open();
        // Still held after that: its holder is alive and at work (or
        // stopped). The program waits for as long as it holds the file,
        // unless the user gives up; then the file could not be opened.
        while (goOn && error_.code == err::kFileLocked) {
            goOn = co_await prompter_.waitFor(kLockLookInterval);
            if (!goOn) break;
            table.send("Recover=0");
            table.open();
        }
        prompter_.endWaiting();
    }
    if (error_.code == 0 || error_.code == err::kFileAlreadyOpen) co_return OpenOutcome{true, {}};
    if (error_.code == err::kFileNotFound && !skipIfMissing) {
        if (!createAllowed) {
            co_await showWarning(4, table.name());
            co_return halt(4);
        }
        // Another copy of the program may have created the table since
        // the open above; then its table is the one to open.
        if (!table.create() && !createdMeanwhile(error_)) {
            co_await showWarning(4, table.name());
            co_return halt(4);
        }
        if (!table.open()) {
            co_await showWarning(5, table.name());
            co_return halt(5);
        }
        co_return OpenOutcome{true, {}};
    }
    if (error_.code == err::kInvalidRecordDeclaration) {
        co_await showWarning(1, table.name());
        co_return halt(1);
    }
    if (error_.code == err::kKeysMustBeRebuilt) {
        const int answer = co_await showWarning(2, table.name());
        if (answer == button::kNo) co_return halt(2);
        if (!table.build()) {
            co_await showWarning(3, table.name());
            co_return halt(3);
        }
        if (table.open()) co_return OpenOutcome{true, {}};
    }
    if (error_.code != 0) {
        co_await showWarning(30, table.name());
        co_return halt(30);
    }
    co_return OpenOutcome{true, {}};
}

Task<OpenOutcome> RecordStore::useTable(Table& table) {
    if (table.openCount_ == 0) {
        OpenOutcome outcome = co_await openTableChecked(table);
        if (!outcome.opened) co_return outcome;
    }
    ++table.openCount_;
    co_return OpenOutcome{true, {}};
}

void RecordStore::releaseTable(Table& table) {
    if (table.openCount_ == 0) return;
    if (--table.openCount_ == 0) table.close();
}

bool RecordStore::beginTransaction(std::initializer_list<Table*> tables,
                                   std::chrono::milliseconds wait) {
    std::vector<TableHandle*> handles;
    for (Table* t : tables) handles.push_back(&t->driver());
    setError(registry_.beginTransaction(handles, wait));
    return error_.code == 0;
}

bool RecordStore::commit() {
    setError(registry_.commitTransaction());
    return error_.code == 0;
}

bool RecordStore::rollBack() {
    setError(registry_.rollbackTransaction());
    return error_.code == 0;
}

void RecordStore::saveErrorAndRollBack() {
    saved_.save(error_);
    registry_.rollbackTransaction();
}

Task<std::optional<std::int32_t>> RecordStore::nextFreeId(Table& table, int key) {
    Record last = table.newRecord();
    if (table.positionByKey(key) && table.previous(last)) {
        const int idField = table.layout().keys[static_cast<std::size_t>(key)].components.front();
        co_return static_cast<std::int32_t>(last.number(idField) + 1);
    }
    if (error_.code == err::kRecordNotAvailable) co_return std::int32_t{1};
    co_await showWarning(35, table.name());
    co_return std::nullopt;
}

}  // namespace chronoly
