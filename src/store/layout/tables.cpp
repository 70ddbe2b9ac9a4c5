/*
 * Declares each of the program's tables through the builder and keeps each result in a
 * function-local static built on the first call, with SCH1 made from SCH by renaming. The order of
 * fields, groups, memos and keys in each chain fixes the numbers the enums in tables.h use. A
 * field or key inserted here shifts every later number there. allTableDeclarations gathers the
 * seven layouts in a fixed order for lookups by name.
 */
#include "store/layout/tables.h"

namespace chronoly {

namespace {

using T = FieldType;
using namespace key_attr;

// ID keys are primary and unique, list keys allow duplicates, the unique key allows neither, and
// to-do keys allow duplicates but do not omit empty values.
constexpr std::uint8_t kIdKey = kPrimary | kOmitEmpty | kIgnoreCase;       // 0x16
constexpr std::uint8_t kListKey = kDuplicates | kOmitEmpty | kIgnoreCase;  // 0x07
constexpr std::uint8_t kUniqueKey = kOmitEmpty | kIgnoreCase;              // 0x06
constexpr std::uint8_t kTodoKey = kDuplicates | kIgnoreCase;               // 0x05

// Schedule and History share their fields up to the advance warning time;
// History has no advance-warned flag.
TableLayoutBuilder taskFields(std::string declaredName, std::string prefix, bool withWarnedFlag) {
    // Returns the builder rather than a layout so Schedule can append keys that History lacks.
    TableLayoutBuilder b(std::move(declaredName), std::move(prefix));
    // Each group's size is the sum of the fields after it: 7 day bytes, 5 ordinal bytes, 17 for
    // four LONGs and a BYTE, 82 for ALARM plus its 81-byte file, 9 or 8 for the warning times with
    // or without the flag. DAYOFWEEKGROUP lands at offset 264.
    b.field("ID", T::Long)
        .field("TASKTYPE", T::String, 20)
        .field("CATEGORY", T::String, 20)
        .field("DESCRIPTION", T::String, 40)
        .field("COMMAND", T::String, 80)
        .field("PATH", T::String, 80)
        .field("SCHEDULETYPE", T::String, 20)
        .group("DAYOFWEEKGROUP", 7)
        .field("SUNDAY", T::Byte)
        .field("MONDAY", T::Byte)
        .field("TUESDAY", T::Byte)
        .field("WEDNESDAY", T::Byte)
        .field("THURSDAY", T::Byte)
        .field("FRIDAY", T::Byte)
        .field("SATURDAY", T::Byte)
        .field("EVERY", T::Long)
        .group("EVERYORDINAL", 5)
        .field("EVERY1ST", T::Byte)
        .field("EVERY2ND", T::Byte)
        .field("EVERY3RD", T::Byte)
        .field("EVERY4TH", T::Byte)
        .field("EVERYLAST", T::Byte)
        .field("EVERYTYPE", T::String, 20)
        .group("SCHEDULEDATEANDTIME", 17)
        .field("DATE", T::Long)
        .field("TIME", T::Long)
        .field("LASTRUNDATE", T::Long)
        .field("LASTRUNTIME", T::Long)
        .field("SKIPNEXTTIME", T::Byte)
        .group("ALARMGROUP", 82)
        .field("ALARM", T::Byte)
        .field("ALARMFILE", T::CString, 81)
        .group("ADVANCEDWARNING", withWarnedFlag ? 9 : 8)
        .field("ADVANCEWARNDATE", T::Long)
        .field("ADVANCEWARNTIME", T::Long);
    // Without this flag, History's later fields sit one index and one byte earlier, which is why
    // his::Field has no AdvanceWarned.
    if (withWarnedFlag) b.field("ADVANCEWARNED", T::Byte);
    b.field("WARN", T::Byte)
        .field("USERSKIP", T::Byte)
        .field("DISABLED", T::Byte)
        .field("COMPLETED", T::Byte)
        .memo("MESSAGE", 1000);
    // Keys come after every field because key() resolves only fields already declared; this order
    // gives key numbers 0 to 6.
    b.key("KEYID", kIdKey, {"ID"})
        .key("KEYDATE", kListKey, {"DATE", "TIME"})
        .key("KEYCATEGORY", kListKey, {"CATEGORY", "DESCRIPTION"})
        .key("KEYCATEGORYDATE", kListKey, {"CATEGORY", "DATE", "TIME"})
        .key("KEYTASKNAME", kListKey, {"DESCRIPTION", "CATEGORY"})
        .key("KEYTASKTYPE", kListKey, {"TASKTYPE", "DESCRIPTION"})
        .key("KEYTASKDATE", kListKey, {"TASKTYPE", "DATE", "TIME"});
    return b;
}

TableLayout buildSchedule() {
    // These become Schedule keys 7 and 8; KEYADVANCED names ADVANCEWARNED, which only Schedule
    // declares.
    return taskFields("SM\\!Schedule", "SCH", true)
        .key("KEYDATEENABLED", kListKey, {"DISABLED", "DATE", "TIME"})
        .key("KEYADVANCED", kListKey, {"ADVANCEWARNED", "ADVANCEWARNDATE", "ADVANCEWARNTIME"})
        .build();
}

TableLayout buildHistory() { return taskFields("SM\\!History", "HIS", false).build(); }

TableLayout buildCategories() {
    return TableLayoutBuilder("SM\\!Categories", "CAT")
        .field("CATEGORY", T::String, 20)
        .key("KEYCATEGORY", kUniqueKey, {"CATEGORY"})
        .build();
}

TableLayout buildTodo() {
    return TableLayoutBuilder("SM\\!ToDo", "TDO")
        .field("DONE", T::Byte)
        .field("PRIORITY", T::Byte)
        .field("TODO", T::String, 40)
        .key("KEYDONE", kTodoKey, {"DONE", "PRIORITY", "TODO"})
        .key("KEYPRIORITY", kTodoKey, {"PRIORITY", "DONE", "TODO"})
        .key("KEYTODO", kTodoKey, {"TODO"})
        .build();
}

// KEYID is primary over ID and SEQUENCE without duplicates, so each pair is unique and a task's
// steps sort together by sequence.
TableLayout buildScripting() {
    return TableLayoutBuilder("SM\\!Scripting", "SCR")
        .field("ID", T::Decimal, 6)
        .field("SEQUENCE", T::Decimal, 6)
        .field("ACTION", T::String, 27)
        .field("KEYSTROKES", T::String, 80)
        .field("SECONDSTOWAIT", T::Decimal, 3)
        .field("WAITFORWINDOW", T::String, 80)
        .field("FOCUSONWINDOW", T::String, 80)
        .field("DDETYPE", T::String, 20)
        .field("DDEAPPLICATIONNAME", T::String, 80)
        .field("DDEAPPLICATIONTOPIC", T::String, 80)
        .field("DDELINKITEM", T::String, 80)
        .field("DDECOMMAND", T::String, 80)
        .key("KEYID", kIdKey, {"ID", "SEQUENCE"})
        .build();
}

TableLayout buildTagFile() {
    // The tag table's declared name is a 50-character variable in the
    // program, blank-padded; the name a file is opened by is the trimmed text.
    return TableLayoutBuilder("TagFile_.KDB", "TF_")
        .field("USR", T::Long)
        .field("TBL", T::Short)
        .field("PTR", T::Long)
        .field("VAL", T::String, 10)
        .key("PTRKEY", kIdKey, {"USR", "TBL", "PTR"})
        .key("VALKEY", kListKey, {"USR", "TBL", "VAL"})
        .build();
}

}  // namespace

// Built once on the first call, with initialisation guarded by the language's rules for local
// statics; the reference stays valid for the rest of the program.
const TableLayout& scheduleTable() {
    static const TableLayout layout = buildSchedule();
    return layout;
}

const TableLayout& schedule1Table() {
    // Calls scheduleTable first, so SCH is always built before its renamed copy.
    static const TableLayout layout = scheduleTable().withPrefix("SCH1");
    return layout;
}

const TableLayout& historyTable() {
    static const TableLayout layout = buildHistory();
    return layout;
}

const TableLayout& categoriesTable() {
    static const TableLayout layout = buildCategories();
    return layout;
}

const TableLayout& todoTable() {
    static const TableLayout layout = buildTodo();
    return layout;
}

const TableLayout& scriptingTable() {
    static const TableLayout layout = buildScripting();
    return layout;
}

const TableLayout& tagFileTable() {
    static const TableLayout layout = buildTagFile();
    return layout;
}

// The pointers refer to the statics above and stay valid; findFieldByName searches in this order
// and stops at the first match.
const std::vector<const TableLayout*>& allTableDeclarations() {
    static const std::vector<const TableLayout*> all = {
        &scheduleTable(), &schedule1Table(), &historyTable(), &categoriesTable(),
        &todoTable(),     &scriptingTable(), &tagFileTable()};
    return all;
}

}  // namespace chronoly
