#include <memory>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/output.h"
#include "runtime/json_writer.h"
#include "store/file/catalog.h"
#include "store/file/table_definition.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

// Where the records go, table after table. Output streams as it is read, so
// a dump that fails part-way has printed what it read up to the failure
// (leaving JSON unterminated, which no reader mistakes for a whole dump).
class DumpFormat {
public:
    virtual ~DumpFormat() = default;
    virtual void beginTable(const std::string& name) = 0;
    virtual void record(const Record& record) = 0;
    virtual void endTable() = 0;
    virtual void finish() = 0;
};

class TextFormat final : public DumpFormat {
public:
    explicit TextFormat(std::ostream& out) : out_(out) {}

    void beginTable(const std::string& name) override {
        out_ << '[' << escapedForLine(name) << "]\n";
    }

    void record(const Record& record) override {
        const TableLayout& layout = record.layout();
        std::string line;
        const auto add = [&](std::string_view name, std::string_view value) {
            if (!line.empty()) line += '\t';
            line += escapedForLine(name);
            line += '=';
            line += value;
        };
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const FieldLayout& field = layout.fields[i];
            if (field.isGroup()) continue;
            const int index = static_cast<int>(i);
            add(field.name, field.isText() ? escapedForLine(record.text(index))
                                           : std::to_string(record.number(index)));
        }
        for (std::size_t i = 0; i < layout.memos.size(); ++i) {
            add(layout.memos[i].name,
                escapedForLine(withoutTrailingBlanks(record.memo(static_cast<int>(i)))));
        }
        out_ << line << '\n';
    }

    void endTable() override {}
    void finish() override {}

private:
    std::ostream& out_;
};

class JsonFormat final : public DumpFormat {
public:
    explicit JsonFormat(std::ostream& out) : out_(out), json_(out) {}

    void beginTable(const std::string& name) override {
        start();
        json_.key(name).beginArray();
    }

    void record(const Record& record) override {
        const TableLayout& layout = record.layout();
        json_.beginObject();
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const FieldLayout& field = layout.fields[i];
            if (field.isGroup()) continue;
            const int index = static_cast<int>(i);
            json_.key(field.name);
            if (field.isText()) {
                json_.value(record.text(index));
            } else {
                json_.value(record.number(index));
            }
        }
        for (std::size_t i = 0; i < layout.memos.size(); ++i) {
            json_.key(layout.memos[i].name)
                .value(withoutTrailingBlanks(record.memo(static_cast<int>(i))));
        }
        json_.endObject();
    }

    void endTable() override { json_.endArray(); }

    void finish() override {
        start();
        json_.endObject();
        out_ << '\n';
    }

private:
    // The opening brace waits for the first table, so that a dump failing
    // before it has printed nothing at all.
    void start() {
        if (started_) return;
        json_.beginObject();
        started_ = true;
    }

    std::ostream& out_;
    JsonWriter json_;
    bool started_ = false;
};

// Fields named as the program's own declaration of the table names them
// (SCH:, not SCH1:), whichever declaration created it, so that scripts read
// every file alike. A table the program does not declare, or declares
// otherwise, keeps the names stored with it.
void nameByOwnPrefix(StoredTable& table) {
    const std::vector<std::uint8_t> stored = encodeTableDefinition(table.layout);
    for (const TableLayout* declared : allTableDeclarations()) {
        if (!equalsIgnoringCase(splitDeclaredName(declared->declaredName).table, table.name)) {
            continue;
        }
        if (compareTableDefinition(stored, *declared).empty()) {
            table.layout = table.layout.withPrefix(declared->prefix);
        }
        return;  // the first declaration of a table is its own
    }
}

int dumpTable(const CommandLine& line, const StoredTable& table, RecordFileRegistry& registry,
              DumpFormat& format, std::ostream& out, std::ostream& err) {
    const std::string& path = line.operands[0];
    TableHandle handle(table.layout, registry);
    Status s = handle.open();
    if (s.ok()) s = handle.positionByKey(-1);  // record-number order
    if (!s.ok()) return failure(line, path + ": table " + table.name + ": " + statusText(s), err);

    format.beginTable(table.name);
    Record record(table.layout);
    // Output that can no longer be written (a full disk) ends the dump
    // early; the caller reports it.
    while (out) {
        s = handle.next(record);
        if (s.code == chronoly::err::kRecordNotAvailable) break;
        if (!s.ok()) {
            const auto last = handle.currentRecordNumber();
            return failure(line,
                           path + ": table " + table.name +
                               (last ? ", after record " + std::to_string(*last) : "") + ": " +
                               statusText(s),
                           err);
        }
        format.record(record);
    }
    format.endTable();
    handle.close();
    return exit_code::kSuccess;
}

}  // namespace

int runDump(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    const std::string& path = line.operands[0];
    std::vector<StoredTable> tables;
    const Status listed = listStoredTables(realFileSystem(), path, &tables);
    if (!listed.ok()) return failure(line, path + ": " + statusText(listed), err);

    if (const std::optional<std::string> wanted = line.operand(1)) {
        std::string names;
        for (const StoredTable& t : tables) names += (names.empty() ? "" : ", ") + t.name;
        std::erase_if(tables,
                      [&](const StoredTable& t) { return !equalsIgnoringCase(t.name, *wanted); });
        if (tables.empty()) {
            return failure(line,
                           path + " has no table " + *wanted +
                               (names.empty() ? " (it has none)" : " (it has " + names + ")"),
                           err);
        }
    }
    // A table handle finds its file through its declared name, and that
    // name cannot spell every path: one whose base name has no dot gains
    // ".KDB", trailing blanks are dropped. Dumping another file's records
    // under this file's tables would be worse than refusing.
    if (!tables.empty() && splitDeclaredName(tables.front().layout.declaredName).path != path) {
        return failure(line,
                       path +
                           ": tables can only be read from a file whose name has an extension "
                           "and no trailing blanks",
                       err);
    }

    RecordFileRegistry registry(realFileSystem());
    std::unique_ptr<DumpFormat> format;
    if (line.has("--json")) {
        format = std::make_unique<JsonFormat>(out);
    } else {
        format = std::make_unique<TextFormat>(out);
    }
    for (StoredTable& table : tables) {
        nameByOwnPrefix(table);
        const int code = dumpTable(line, table, registry, *format, out, err);
        if (code != exit_code::kSuccess) return code;
    }
    format->finish();
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
