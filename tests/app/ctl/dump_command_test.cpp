/*
 * Checks chronolyctl dump against the sample file from writeSampleFile, whose records are restated
 * here as Field lists. textLine and jsonObject turn one list into the exact text line or JSON
 * object it should produce, so each expected record serves both formats. The fixture writes a
 * fresh SM.KDB in its own scratch directory before every test. JSON output is also passed through
 * JsonValidator, so a bad escape or invalid UTF-8 is caught as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ctl/ctl_test_support.h"
#include "app/ctl/json_validator.h"
#include "store/file/record_file.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"

namespace chronoly::ctl::testing {
namespace {

// One field of an expected record: its name, and its value as text output
// and as JSON output write it.
struct Field {
    std::string name;
    std::string text;
    // Already in JSON form: strings carry their quotes and escapes, numbers are bare.
    std::string json;
};

// Numbers and flags read the same in both formats.
Field number(const std::string& name, const std::string& value) { return {name, value, value}; }

std::string textLine(const std::vector<Field>& fields) {
    std::string line;
    // Fields are joined as name=value with tabs between them, so a raw tab or line break left in a
    // value would split a record.
    for (const Field& f : fields) line += (line.empty() ? "" : "\t") + f.name + "=" + f.text;
    return line + "\n";
}

std::string jsonObject(const std::vector<Field>& fields) {
    std::string object;
    for (const Field& f : fields) {
        // The first member opens the brace; each later one is preceded by ', '.
        object += (object.empty() ? "{\"" : ", \"") + f.name + "\": " + f.json;
    }
    return object + "}";
}

// The sample file's records, as chronolyctl should show them.
const std::vector<Field>& firstTask() {
    // In the Schedule table's field order with unset fields included: numbers and flags as 0,
    // texts as empty. SCH:MESSAGE is the memo: text escapes its tab, line break and backslash but
    // not its quotes, JSON escapes the quotes too, and the memo's three trailing blanks appear in
    // neither.
    static const std::vector<Field> fields = {
        number("SCH:ID", "1"),
        {"SCH:TASKTYPE", "Run Program", R"("Run Program")"},
        {"SCH:CATEGORY", "Backup", R"("Backup")"},
        {"SCH:DESCRIPTION", "Nightly backup", R"("Nightly backup")"},
        {"SCH:COMMAND", "rsync -a /home/ann /mnt/backup", R"("rsync -a /home/ann /mnt/backup")"},
        {"SCH:PATH", "/home/ann", R"("/home/ann")"},
        {"SCH:SCHEDULETYPE", "Weekly", R"("Weekly")"},
        number("SCH:SUNDAY", "0"),
        number("SCH:MONDAY", "1"),
        number("SCH:TUESDAY", "0"),
        number("SCH:WEDNESDAY", "0"),
        number("SCH:THURSDAY", "1"),
        number("SCH:FRIDAY", "0"),
        number("SCH:SATURDAY", "0"),
        number("SCH:EVERY", "0"),
        number("SCH:EVERY1ST", "0"),
        number("SCH:EVERY2ND", "0"),
        number("SCH:EVERY3RD", "0"),
        number("SCH:EVERY4TH", "0"),
        number("SCH:EVERYLAST", "0"),
        {"SCH:EVERYTYPE", "", R"("")"},
        number("SCH:DATE", "81234"),
        number("SCH:TIME", "8280001"),
        number("SCH:LASTRUNDATE", "0"),
        number("SCH:LASTRUNTIME", "0"),
        number("SCH:SKIPNEXTTIME", "0"),
        number("SCH:ALARM", "1"),
        {"SCH:ALARMFILE", "bell.wav", R"("bell.wav")"},
        number("SCH:ADVANCEWARNDATE", "0"),
        number("SCH:ADVANCEWARNTIME", "0"),
        number("SCH:ADVANCEWARNED", "0"),
        number("SCH:WARN", "0"),
        number("SCH:USERSKIP", "0"),
        number("SCH:DISABLED", "0"),
        number("SCH:COMPLETED", "0"),
        {"SCH:MESSAGE", R"(Look for "errors"\tfirst\nthen C:\\temp)",
         R"("Look for \"errors\"\tfirst\nthen C:\\temp")"},
    };
    return fields;
}

const std::vector<Field>& secondTask() {
    // Only Ids 1 and 2 are expected, because the third task was erased when the sample file was
    // written; Every keeps its sign, -15.
    static const std::vector<Field> fields = {
        number("SCH:ID", "2"),
        {"SCH:TASKTYPE", "Show Message", R"("Show Message")"},
        // UTF-8 stays as it is in both; the stray Latin-1 byte stays a
        // byte in text and becomes its character in JSON.
        {"SCH:CATEGORY",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "\"Gr\xC3\xBC\xC3\x9F"
         "e\""},
        {"SCH:DESCRIPTION", "Caf\xE9 at ten", "\"Caf\xC3\xA9 at ten\""},
        {"SCH:COMMAND", "", R"("")"},
        {"SCH:PATH", "", R"("")"},
        {"SCH:SCHEDULETYPE", "Every", R"("Every")"},
        number("SCH:SUNDAY", "0"),
        number("SCH:MONDAY", "0"),
        number("SCH:TUESDAY", "0"),
        number("SCH:WEDNESDAY", "0"),
        number("SCH:THURSDAY", "0"),
        number("SCH:FRIDAY", "0"),
        number("SCH:SATURDAY", "0"),
        number("SCH:EVERY", "-15"),
        number("SCH:EVERY1ST", "0"),
        number("SCH:EVERY2ND", "0"),
        number("SCH:EVERY3RD", "0"),
        number("SCH:EVERY4TH", "0"),
        number("SCH:EVERYLAST", "0"),
        {"SCH:EVERYTYPE", "Minutes", R"("Minutes")"},
        number("SCH:DATE", "0"),
        number("SCH:TIME", "0"),
        number("SCH:LASTRUNDATE", "0"),
        number("SCH:LASTRUNTIME", "0"),
        number("SCH:SKIPNEXTTIME", "0"),
        number("SCH:ALARM", "0"),
        {"SCH:ALARMFILE", "", R"("")"},
        number("SCH:ADVANCEWARNDATE", "0"),
        number("SCH:ADVANCEWARNTIME", "0"),
        number("SCH:ADVANCEWARNED", "0"),
        number("SCH:WARN", "0"),
        number("SCH:USERSKIP", "0"),
        number("SCH:DISABLED", "1"),
        number("SCH:COMPLETED", "0"),
        {"SCH:MESSAGE", "", R"("")"},
    };
    return fields;
}

// In record-number order, which is not the order of any ToDo key.
const std::string kTodoText =
    "[ToDo]\n"
    "TDO:DONE=1\tTDO:PRIORITY=2\tTDO:TODO=Water the plants\n"
    "TDO:DONE=0\tTDO:PRIORITY=1\tTDO:TODO=Buy milk\n";
const std::string kTodoJson =
    R"({"ToDo": [{"TDO:DONE": 1, "TDO:PRIORITY": 2, "TDO:TODO": "Water the plants"}, )"
    R"({"TDO:DONE": 0, "TDO:PRIORITY": 1, "TDO:TODO": "Buy milk"}]})"
    "\n";

// `file` is declared after `dir`, so the directory exists when file's initializer asks it for a
// path.
class ChronolyctlDump : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path means the scratch directory could not be made.
        ASSERT_FALSE(dir.path().empty());
        writeSampleFile(dir.path());
    }

    // A record file that holds no table.
    std::string emptyRecordFile() {
        const std::string path = dir.file("EMPTY.KDB");
        std::unique_ptr<RecordFile> created;
        // The handle in `created` is destroyed on return; only the file it left on disk is used.
        expectOk(RecordFile::open(realFileSystem(), path, true, std::chrono::seconds(1), &created));
        return path;
    }

    static void expectValidJson(const std::string& json) {
        // An empty problem text means valid; otherwise the message and the whole output are
        // printed.
        EXPECT_EQ(JsonValidator::problem(json), "") << json;
    }

    TempDirectory dir;
    const std::string file = dir.file("SM.KDB");
};

TEST_F(ChronolyctlDump, TextShowsEveryTableInRecordNumberOrder) {
    const RunResult r = runCtl({"dump", file});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "[Categories]\n"
              "[Schedule]\n" +
                  textLine(firstTask()) + textLine(secondTask()) + kTodoText);
}

TEST_F(ChronolyctlDump, JsonShowsEveryTableInRecordNumberOrder) {
    const RunResult r = runCtl({"dump", file, "--json"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // Each table is a member holding an array of its records, empty for Categories.
    EXPECT_EQ(r.out, R"({"Categories": [], "Schedule": [)" + jsonObject(firstTask()) + ", " +
                         jsonObject(secondTask()) + "], " + kTodoJson.substr(1));
    expectValidJson(r.out);
}

// The desktop program's engine creates the table through its own
// declaration; the names are the table's all the same.
TEST_F(ChronolyctlDump, FieldsGoByTheTablesOwnPrefixWhicheverDeclarationMadeIt) {
    // A separate directory, so that this SM.KDB holds a Schedule made only through schedule1Table.
    TempDirectory engineDir("chronoly-dump-sch1");
    ASSERT_FALSE(engineDir.path().empty());
    RecordFileRegistry registry(realFileSystem());
    const TableLayout engineLayout = declaredIn(schedule1Table(), engineDir.path());
    {
        TableHandle schedule(engineLayout, registry);
        createAndOpen(schedule);
        Record task(engineLayout);
        task.setNumber(sch::Id, 3);
        expectOk(schedule.add(task));
    }
    // Both files must show SCH: names and no SCH1: name.
    for (const std::string& path : {file, engineDir.file("SM.KDB")}) {
        SCOPED_TRACE(path);
        const RunResult r = runCtl({"dump", path, "Schedule", "--json"});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find(R"({"SCH:ID": )"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("SCH1:"), std::string::npos) << r.out;
    }
}

TEST_F(ChronolyctlDump, OneTableIsChosenWithoutRegardToCase) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The table argument matches in any case, the header keeps the table's own spelling, and
    // --json may come before FILE.
    const Case cases[] = {
        {{"dump", file, "ToDo"}, kTodoText},
        {{"dump", file, "todo"}, kTodoText},
        {{"dump", file, "TODO", "--json"}, kTodoJson},
        {{"dump", "--json", file, "todo"}, kTodoJson},
        {{"dump", file, "categories"}, "[Categories]\n"},
        {{"dump", file, "Categories", "--json"}, "{\"Categories\": []}\n"},
    };
    for (const Case& c : cases) {
        // args[2] is the table name, or the file when --json comes second.
        SCOPED_TRACE(c.args[2] + " " + c.args.back());
        const RunResult r = runCtl(c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ChronolyctlDump, FailuresPrintNothingButTheirReason) {
    const std::string empty = emptyRecordFile();
    const std::string missing = dir.file("missing.KDB");
    const std::string noExtension = dir.file("SM");
    std::filesystem::copy_file(file, noExtension);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each failure exits 1 with stdout empty; an unknown table lists the names the file has, or
    // 'none', and an open error carries the driver's text and code.
    const Case cases[] = {
        {{"dump", file, "Nope"},
         "chronolyctl dump: " + file + " has no table Nope (it has Categories, Schedule, ToDo)\n"},
        {{"dump", empty, "ToDo", "--json"},
         "chronolyctl dump: " + empty + " has no table ToDo (it has none)\n"},
        {{"dump", missing}, "chronolyctl dump: " + missing + ": File Not Found (2)\n"},
        {{"dump", missing, "--json"}, "chronolyctl dump: " + missing + ": File Not Found (2)\n"},
        // The driver would read SM.KDB for it: refused rather than mixed up.
        {{"dump", noExtension},
         "chronolyctl dump: " + noExtension +
             ": tables can only be read from a file whose name has an extension and no "
             "trailing blanks\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const RunResult r = runCtl(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(ChronolyctlDump, FileWithoutTablesGivesAnEmptyDump) {
    const std::string empty = emptyRecordFile();
    // With no tables, text prints nothing and JSON prints an empty object.
    EXPECT_EQ(runCtl({"dump", empty}).out, "");
    EXPECT_EQ(runCtl({"dump", empty, "--json"}).out, "{}\n");
}

// Whatever bytes a record holds, a record stays one line and JSON stays
// valid.
TEST_F(ChronolyctlDump, EveryByteValueKeepsTheFormatsIntact) {
    std::string everyByte;
    // Bytes 0 to 255 in order.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    {
        RecordFileRegistry registry(realFileSystem());
        const TableLayout layout = declaredIn(scheduleTable(), dir.path());
        TableHandle schedule(layout, registry);
        // Opened, not created: SetUp already wrote the table with two tasks, so this task becomes
        // the third record in the dump.
        expectOk(schedule.open());
        Record task(layout);
        task.setNumber(sch::Id, 9);
        task.setText(sch::Description, everyByte.substr(200));  // the top of the range
        task.setText(sch::Command, everyByte.substr(1, 80));    // controls and ASCII
        // The memo gets all 256 bytes, NUL and raw line breaks included.
        task.setMemo(everyByte);
        expectOk(schedule.add(task));
    }

    const RunResult text = runCtl({"dump", file, "Schedule"});
    EXPECT_EQ(text.code, 0);
    std::size_t lineBreaks = 0;
    // Counts raw line breaks; any byte 10 left unescaped in a value would push the count above
    // four.
    for (char c : text.out) lineBreaks += c == '\n';
    EXPECT_EQ(lineBreaks, 4u);  // the header and three records

    const RunResult json = runCtl({"dump", file, "Schedule", "--json"});
    EXPECT_EQ(json.code, 0);
    expectValidJson(json.out);
}

}  // namespace
}  // namespace chronoly::ctl::testing
