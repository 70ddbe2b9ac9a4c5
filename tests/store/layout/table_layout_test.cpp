/*
 * Pins the declared layout of every table: each field's name, type, offset and size, plus record
 * lengths, memos, key components, key attributes and the enumerations in tables.h. Expected fields
 * are written out as FieldRow arrays and compared in declaration order by expectFields. History is
 * checked against the Schedule rows instead of its own array, because it repeats them under its
 * own prefix up to one missing flag. Names are looked up without regard to case, but the prefix
 * must match the table.
 */
#include "store/layout/table_layout.h"

#include <gtest/gtest.h>

#include <span>

#include "store/layout/tables.h"

namespace chronoly {
namespace {

// Describes one expected field: its prefixed name, its type, its byte offset within the record
// image and its size in bytes.
struct FieldRow {
    const char* name;
    FieldType type;
    int offset;
    int size;
};

using T = FieldType;

// The stored record images, field by field.
const FieldRow kScheduleFields[] = {
    {"SCH:ID", T::Long, 0, 4},
    {"SCH:TASKTYPE", T::String, 4, 20},
    {"SCH:CATEGORY", T::String, 24, 20},
    {"SCH:DESCRIPTION", T::String, 44, 40},
    {"SCH:COMMAND", T::String, 84, 80},
    {"SCH:PATH", T::String, 164, 80},
    {"SCH:SCHEDULETYPE", T::String, 244, 20},
    {"SCH:DAYOFWEEKGROUP", T::Group, 264, 7},
    {"SCH:SUNDAY", T::Byte, 264, 1},
    {"SCH:MONDAY", T::Byte, 265, 1},
    {"SCH:TUESDAY", T::Byte, 266, 1},
    {"SCH:WEDNESDAY", T::Byte, 267, 1},
    {"SCH:THURSDAY", T::Byte, 268, 1},
    {"SCH:FRIDAY", T::Byte, 269, 1},
    {"SCH:SATURDAY", T::Byte, 270, 1},
    {"SCH:EVERY", T::Long, 271, 4},
    {"SCH:EVERYORDINAL", T::Group, 275, 5},
    {"SCH:EVERY1ST", T::Byte, 275, 1},
    {"SCH:EVERY2ND", T::Byte, 276, 1},
    {"SCH:EVERY3RD", T::Byte, 277, 1},
    {"SCH:EVERY4TH", T::Byte, 278, 1},
    {"SCH:EVERYLAST", T::Byte, 279, 1},
    {"SCH:EVERYTYPE", T::String, 280, 20},
    {"SCH:SCHEDULEDATEANDTIME", T::Group, 300, 17},
    {"SCH:DATE", T::Long, 300, 4},
    {"SCH:TIME", T::Long, 304, 4},
    {"SCH:LASTRUNDATE", T::Long, 308, 4},
    {"SCH:LASTRUNTIME", T::Long, 312, 4},
    {"SCH:SKIPNEXTTIME", T::Byte, 316, 1},
    {"SCH:ALARMGROUP", T::Group, 317, 82},
    {"SCH:ALARM", T::Byte, 317, 1},
    {"SCH:ALARMFILE", T::CString, 318, 81},
    {"SCH:ADVANCEDWARNING", T::Group, 399, 9},
    {"SCH:ADVANCEWARNDATE", T::Long, 399, 4},
    {"SCH:ADVANCEWARNTIME", T::Long, 403, 4},
    {"SCH:ADVANCEWARNED", T::Byte, 407, 1},
    {"SCH:WARN", T::Byte, 408, 1},
    {"SCH:USERSKIP", T::Byte, 409, 1},
    {"SCH:DISABLED", T::Byte, 410, 1},
    {"SCH:COMPLETED", T::Byte, 411, 1},
};

// Categories has a single 20-byte string, which gives a record length of 20.
const FieldRow kCategoriesFields[] = {{"CAT:CATEGORY", T::String, 0, 20}};
const FieldRow kTodoFields[] = {
    {"TDO:DONE", T::Byte, 0, 1}, {"TDO:PRIORITY", T::Byte, 1, 1}, {"TDO:TODO", T::String, 2, 40}};
// Decimal sizes count the bytes of the packed form, such as 6 at offset 0 and 3 at offset 119. The
// last field ends at 542 + 80 = 622, which is the record length.
const FieldRow kScriptingFields[] = {
    {"SCR:ID", T::Decimal, 0, 6},
    {"SCR:SEQUENCE", T::Decimal, 6, 6},
    {"SCR:ACTION", T::String, 12, 27},
    {"SCR:KEYSTROKES", T::String, 39, 80},
    {"SCR:SECONDSTOWAIT", T::Decimal, 119, 3},
    {"SCR:WAITFORWINDOW", T::String, 122, 80},
    {"SCR:FOCUSONWINDOW", T::String, 202, 80},
    {"SCR:DDETYPE", T::String, 282, 20},
    {"SCR:DDEAPPLICATIONNAME", T::String, 302, 80},
    {"SCR:DDEAPPLICATIONTOPIC", T::String, 382, 80},
    {"SCR:DDELINKITEM", T::String, 462, 80},
    {"SCR:DDECOMMAND", T::String, 542, 80},
};
// The tag file has a Long, a Short, a Long and a 10-byte String: 4 + 2 + 4 + 10 = 20.
const FieldRow kTagFields[] = {{"TF_:USR", T::Long, 0, 4},
                               {"TF_:TBL", T::Short, 4, 2},
                               {"TF_:PTR", T::Long, 6, 4},
                               {"TF_:VAL", T::String, 10, 10}};

// Row i must describe field i. The size check comes first so the loop can never index past either
// end. Because ASSERT_EQ sits in a void helper, a failure returns only from the helper, and the
// caller goes on to check the next table.
void expectFields(const TableLayout& table, std::span<const FieldRow> rows) {
    ASSERT_EQ(table.fields.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Labels every failure inside the loop with the expected field's name.
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(table.fields[i].name, rows[i].name);
        EXPECT_EQ(table.fields[i].type, rows[i].type);
        EXPECT_EQ(table.fields[i].offset, rows[i].offset);
        EXPECT_EQ(table.fields[i].size, rows[i].size);
    }
}

// Group rows are part of the field list. Each group starts at its first member's offset and spans
// all its members, for example SCH:DAYOFWEEKGROUP at 264 with size 7 covering SUNDAY to SATURDAY.
TEST(TableLayout, FieldsSitAtTheirStoredOffsets) {
    expectFields(scheduleTable(), kScheduleFields);
    expectFields(categoriesTable(), kCategoriesFields);
    expectFields(todoTable(), kTodoFields);
    expectFields(scriptingTable(), kScriptingFields);
    expectFields(tagFileTable(), kTagFields);
}

TEST(TableLayout, HistoryLacksTheWarnedFlagSoItsLastFlagsMoveDown) {
    const TableLayout& his = historyTable();
    // Schedule declares 40 fields and History 39. Indices 0 to 34 run from SCH:ID to
    // SCH:ADVANCEWARNTIME, and History drops the ADVANCEWARNED flag that follows them.
    ASSERT_EQ(his.fields.size(), 39u);
    for (std::size_t i = 0; i < 35; ++i) {  // identical up to the advance warning time
        const FieldRow& s = kScheduleFields[i];
        // unprefixedName strips the Schedule prefix, so each expected History name is the same
        // field name with HIS: in front. Only names and offsets are compared for these rows.
        EXPECT_EQ(his.fields[i].name, "HIS:" + std::string(unprefixedName(s.name)));
        EXPECT_EQ(his.fields[i].offset, s.offset) << s.name;
    }
    // Without the one-byte flag at 407, the ADVANCEDWARNING group shrinks from 9 to 8 bytes. Every
    // later flag moves down by one byte, which also makes History's record length 411 instead of
    // 412.
    EXPECT_EQ(his.fields[his::AdvancedWarning].size, 8);
    EXPECT_EQ(his.fields[his::Warn].offset, 407);
    EXPECT_EQ(his.fields[his::UserSkip].offset, 408);
    EXPECT_EQ(his.fields[his::Disabled].offset, 409);
    EXPECT_EQ(his.fields[his::Completed].offset, 410);
}

TEST(TableLayout, RecordLengthsMemosAndKeyCounts) {
    struct Row {
        const TableLayout* table;
        int recordLength, keys;
        const char* memo;
    };
    // Schedule1 matches Schedule in length and key count. A null memo marks a table that must
    // declare no memo. Each declared memo is 1000 bytes.
    const Row rows[] = {
        {&scheduleTable(), 412, 9, "SCH:MESSAGE"},
        {&schedule1Table(), 412, 9, "SCH1:MESSAGE"},
        {&historyTable(), 411, 7, "HIS:MESSAGE"},
        {&categoriesTable(), 20, 1, nullptr},
        {&todoTable(), 42, 3, nullptr},
        {&scriptingTable(), 622, 1, nullptr},
        {&tagFileTable(), 20, 2, nullptr},
    };
    for (const Row& r : rows) {
        // Labels failures with the table's declared name and prefix.
        SCOPED_TRACE(r.table->declaredName + " " + r.table->prefix);
        EXPECT_EQ(r.table->recordLength, r.recordLength);
        EXPECT_EQ(r.table->keys.size(), static_cast<std::size_t>(r.keys));
        if (r.memo) {
            // The ASSERT ends this test at the first table whose memo count is wrong, before
            // memos[0] is read.
            ASSERT_EQ(r.table->memos.size(), 1u);
            EXPECT_EQ(r.table->memos[0].name, r.memo);
            EXPECT_EQ(r.table->memos[0].size, 1000);
        } else {
            EXPECT_TRUE(r.table->memos.empty());
        }
    }
}

// Describes one expected key: the key's name, its attribute byte compared raw, and its components
// given as field names in order.
struct KeyRow {
    const TableLayout* table;
    const char* name;
    std::uint8_t attributes;
    std::vector<const char*> components;
};

TEST(TableLayout, KeysWithComponentsAndAttributes) {
    // Every Schedule key is listed, while only some keys of Schedule1 and History appear.
    // Component order matters: KEYCATEGORY and KEYTASKNAME use the same two fields in opposite
    // orders.
    const KeyRow rows[] = {
        {&scheduleTable(), "SCH:KEYID", 0x16, {"SCH:ID"}},
        {&scheduleTable(), "SCH:KEYDATE", 0x07, {"SCH:DATE", "SCH:TIME"}},
        {&scheduleTable(), "SCH:KEYCATEGORY", 0x07, {"SCH:CATEGORY", "SCH:DESCRIPTION"}},
        {&scheduleTable(), "SCH:KEYCATEGORYDATE", 0x07, {"SCH:CATEGORY", "SCH:DATE", "SCH:TIME"}},
        {&scheduleTable(), "SCH:KEYTASKNAME", 0x07, {"SCH:DESCRIPTION", "SCH:CATEGORY"}},
        {&scheduleTable(), "SCH:KEYTASKTYPE", 0x07, {"SCH:TASKTYPE", "SCH:DESCRIPTION"}},
        {&scheduleTable(), "SCH:KEYTASKDATE", 0x07, {"SCH:TASKTYPE", "SCH:DATE", "SCH:TIME"}},
        {&scheduleTable(), "SCH:KEYDATEENABLED", 0x07, {"SCH:DISABLED", "SCH:DATE", "SCH:TIME"}},
        {&scheduleTable(),
         "SCH:KEYADVANCED",
         0x07,
         {"SCH:ADVANCEWARNED", "SCH:ADVANCEWARNDATE", "SCH:ADVANCEWARNTIME"}},
        {&schedule1Table(),
         "SCH1:KEYDATEENABLED",
         0x07,
         {"SCH1:DISABLED", "SCH1:DATE", "SCH1:TIME"}},
        {&historyTable(), "HIS:KEYID", 0x16, {"HIS:ID"}},
        {&historyTable(), "HIS:KEYTASKDATE", 0x07, {"HIS:TASKTYPE", "HIS:DATE", "HIS:TIME"}},
        {&categoriesTable(), "CAT:KEYCATEGORY", 0x06, {"CAT:CATEGORY"}},
        {&todoTable(), "TDO:KEYDONE", 0x05, {"TDO:DONE", "TDO:PRIORITY", "TDO:TODO"}},
        {&todoTable(), "TDO:KEYPRIORITY", 0x05, {"TDO:PRIORITY", "TDO:DONE", "TDO:TODO"}},
        {&todoTable(), "TDO:KEYTODO", 0x05, {"TDO:TODO"}},
        {&scriptingTable(), "SCR:KEYID", 0x16, {"SCR:ID", "SCR:SEQUENCE"}},
        {&tagFileTable(), "TF_:PTRKEY", 0x16, {"TF_:USR", "TF_:TBL", "TF_:PTR"}},
        {&tagFileTable(), "TF_:VALKEY", 0x07, {"TF_:USR", "TF_:TBL", "TF_:VAL"}},
    };
    for (const KeyRow& r : rows) {
        SCOPED_TRACE(r.name);
        const int k = r.table->keyIndex(r.name);
        // A negative index means the name was not found, and the assert stops here before keys[k]
        // is read.
        ASSERT_GE(k, 0);
        const KeyLayout& key = r.table->keys[k];
        EXPECT_EQ(key.attributes, r.attributes);
        ASSERT_EQ(key.components.size(), r.components.size());
        for (std::size_t c = 0; c < r.components.size(); ++c) {
            // Components hold indices into fields, so each one is mapped back to its field's name
            // for the comparison.
            EXPECT_EQ(r.table->fields[key.components[c]].name, r.components[c]);
        }
    }
}

TEST(TableLayout, NamesAreFoundWithoutRegardToCase) {
    // Case is ignored but the prefix is not. SCH1:DATE is unknown to Schedule, while Schedule1
    // resolves it to the same index as sch::Date because both tables declare their fields in the
    // same order.
    EXPECT_EQ(scheduleTable().fieldIndex("sch:scheduletype"), sch::ScheduleType);
    EXPECT_EQ(scheduleTable().fieldIndex("Sch:Date"), sch::Date);
    EXPECT_EQ(schedule1Table().fieldIndex("SCH1:date"), sch::Date);
    EXPECT_EQ(scheduleTable().fieldIndex("SCH1:DATE"), -1);
    EXPECT_EQ(scheduleTable().keyIndex("sch:keydateenabled"), sch::KeyDateEnabled);
    // memoIndex ignores case in the same way. Schedule1 reuses the Schedule memo enumeration.
    EXPECT_EQ(historyTable().memoIndex("HIS:Message"), his::MessageMemo);
    EXPECT_EQ(schedule1Table().memoIndex("SCH1:Message"), sch::MessageMemo);
}

TEST(TableLayout, FieldNumbersMatchTheDeclarations) {
    // Spot checks that the enumerations in tables.h follow the declarations.
    const struct {
        const TableLayout* table;
        int number;
        const char* name;
    } rows[] = {
        {&scheduleTable(), sch::Every, "SCH:EVERY"},
        {&scheduleTable(), sch::AlarmFile, "SCH:ALARMFILE"},
        {&scheduleTable(), sch::Completed, "SCH:COMPLETED"},
        {&historyTable(), his::Completed, "HIS:COMPLETED"},
        {&scriptingTable(), scr::DdeCommand, "SCR:DDECOMMAND"},
        {&tagFileTable(), tf::Val, "TF_:VAL"},
        {&todoTable(), tdo::Todo, "TDO:TODO"},
    };
    // at() throws on an index out of range, so an enumeration value past the end fails the test
    // instead of reading beyond the vector.
    for (const auto& r : rows) EXPECT_EQ(r.table->fields.at(r.number).name, r.name);
    EXPECT_EQ(scheduleTable().keys.at(sch::KeyAdvanced).name, "SCH:KEYADVANCED");
    EXPECT_EQ(tagFileTable().keys.at(tf::ValKey).name, "TF_:VALKEY");
}

}  // namespace
}  // namespace chronoly
