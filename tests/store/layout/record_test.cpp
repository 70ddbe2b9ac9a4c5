/*
 * Checks how Record keeps field values in a fixed-size byte image laid out by a TableLayout. It
 * covers blank-padded strings, terminated C strings, little-endian integers, packed decimals and a
 * memo capped at its declared size. It also checks how copyByName moves values between two tables
 * whose layouts use the same field names.
 */
#include "store/layout/record.h"

#include <gtest/gtest.h>

#include "store/layout/tables.h"

namespace chronoly {
namespace {

TEST(Record, ClearedImageHasBlankTextsAndZeroNumbers) {
    Record r(scheduleTable());
    // A cleared Schedule record is 412 bytes long, the record length that table_layout_test
    // expects for this table.
    ASSERT_EQ(r.image().size(), 412u);
    for (int f : {sch::TaskType, sch::Description, sch::EveryType}) {
        // A cleared String field holds as many spaces as its declared size, for example 20 spaces
        // for SCH:TASKTYPE and 40 for SCH:DESCRIPTION.
        EXPECT_EQ(r.rawText(f), std::string(scheduleTable().fields[f].size, ' '));
    }
    EXPECT_EQ(r.number(sch::Every), 0);
    EXPECT_EQ(r.text(sch::AlarmFile), "");
    EXPECT_EQ(r.image()[318], 0);  // the CSTRING starts with its terminator
    EXPECT_EQ(r.memo(), "");
}

TEST(Record, NumbersAreLittleEndianAtOddOffsets) {
    Record r(scheduleTable());
    // SCH:EVERY is a Long at offset 271, so bytes 271 to 274 receive the value least significant
    // byte first. The Byte fields on either side, at 270 and 275, must stay zero, which shows the
    // write stays inside the field's four bytes.
    r.setNumber(sch::Every, 0x01020304);
    EXPECT_EQ(r.image()[271], 0x04);
    EXPECT_EQ(r.image()[272], 0x03);
    EXPECT_EQ(r.image()[273], 0x02);
    EXPECT_EQ(r.image()[274], 0x01);
    EXPECT_EQ(r.image()[270], 0);  // SATURDAY untouched
    EXPECT_EQ(r.image()[275], 0);  // EVERY1ST untouched
    // A negative Long reads back as the same signed value, not as a large unsigned number.
    r.setNumber(sch::Date, -1);
    EXPECT_EQ(r.number(sch::Date), -1);

    Record tag(tagFileTable());
    // TF_:TBL is a two-byte Short at offset 4, so -2 is stored as the two's complement bytes 0xFE
    // 0xFF and read back as a signed value.
    tag.setNumber(tf::Tbl, -2);
    EXPECT_EQ(tag.image()[4], 0xFE);
    EXPECT_EQ(tag.image()[5], 0xFF);
    EXPECT_EQ(tag.number(tf::Tbl), -2);
}

TEST(Record, StringAssignmentTruncatesOrPads) {
    Record r(categoriesTable());
    // Trailing spaces in the input are simply taken up by the padding. rawText keeps all 20 bytes,
    // while text strips the padding. The over-long name is cut to its first 20 characters.
    r.setText(cat::Category, "Work   ");
    EXPECT_EQ(r.rawText(cat::Category), "Work" + std::string(16, ' '));
    EXPECT_EQ(r.text(cat::Category), "Work");
    r.setText(cat::Category, "A category name that is far too long");
    EXPECT_EQ(r.rawText(cat::Category), "A category name that");
}

TEST(Record, CStringKeepsItsTerminator) {
    Record r(scheduleTable());
    const std::string longPath(100, 'x');
    // SCH:ALARMFILE is 81 bytes, so at most 80 characters fit and byte 318 + 80 = 398 keeps the
    // terminator. Byte 399 is the first byte of SCH:ADVANCEWARNDATE, which must stay zero.
    r.setText(sch::AlarmFile, longPath);
    EXPECT_EQ(r.text(sch::AlarmFile), std::string(80, 'x'));
    EXPECT_EQ(r.image()[318 + 80], 0);
    EXPECT_EQ(r.image()[399], 0);  // the advance warning date is not overwritten
    // A shorter assignment after a longer one reads back only the new text, because the terminator
    // now follows it.
    r.setText(sch::AlarmFile, "bell.wav");
    EXPECT_EQ(r.text(sch::AlarmFile), "bell.wav");
}

TEST(Record, DecimalsAreStoredPacked) {
    Record r(scriptingTable());
    // SCR:ID is 6 packed bytes at offset 0, so 42 ends up in the last byte as 0x42.
    // SCR:SECONDSTOWAIT covers bytes 119 to 121, and -5 leaves 0xF0 in its first byte and 0x05 in
    // its last.
    r.setNumber(scr::Id, 42);
    r.setNumber(scr::SecondsToWait, -5);
    EXPECT_EQ(r.image()[5], 0x42);
    EXPECT_EQ(r.image()[119], 0xF0);
    EXPECT_EQ(r.image()[121], 0x05);
    EXPECT_EQ(r.number(scr::Id), 42);
    EXPECT_EQ(r.number(scr::SecondsToWait), -5);
}

TEST(Record, MemoIsCappedAtItsSize) {
    Record r(scheduleTable());
    // The memo is declared with 1000 bytes, so 1500 characters are cut to 1000. Calling clear()
    // empties the memo as well as the fields.
    r.setMemo(std::string(1500, 'm'));
    EXPECT_EQ(r.memo().size(), 1000u);
    r.clear();
    EXPECT_EQ(r.memo(), "");
}

TEST(Record, HistoryCopyMatchesFieldsByName) {
    Record task(scheduleTable());
    task.setNumber(sch::Id, 17);
    task.setText(sch::Description, "Backup");
    task.setText(sch::AlarmFile, "ring.wav");
    task.setNumber(sch::AdvanceWarnTime, 360001);
    task.setFlag(sch::AdvanceWarned, true);
    task.setFlag(sch::Warn, false);
    task.setFlag(sch::UserSkip, true);
    task.setFlag(sch::Disabled, true);
    task.setMemo("Time to back up");

    Record history(historyTable());
    // Fields are matched by name without their prefix, so SCH:ID goes to HIS:ID. History has no
    // ADVANCEWARNED flag, so HIS:WARN at 407 takes the false SCH:WARN rather than the true byte
    // found at 407 in Schedule. Completed was never set and stays 0.
    history.copyByName(task);
    EXPECT_EQ(history.number(his::Id), 17);
    EXPECT_EQ(history.text(his::Description), "Backup");
    EXPECT_EQ(history.text(his::AlarmFile), "ring.wav");
    EXPECT_EQ(history.number(his::AdvanceWarnTime), 360001);
    EXPECT_EQ(history.number(his::Warn), 0);  // not the warned flag that sits at 407 in Schedule
    EXPECT_EQ(history.number(his::UserSkip), 1);
    EXPECT_EQ(history.number(his::Disabled), 1);
    EXPECT_EQ(history.number(his::Completed), 0);
    EXPECT_EQ(history.memo(), "Time to back up");
}

TEST(Record, AliasDeclarationsShareTheImage) {
    Record sch(scheduleTable());
    sch.setNumber(sch::Id, 3);
    sch.setText(sch::Category, "Home");
    Record sch1(schedule1Table());
    // Schedule1 declares the same fields under the SCH1 prefix, so a copy by name reproduces the
    // Schedule image byte for byte.
    sch1.copyByName(sch);
    EXPECT_TRUE(std::equal(sch.image().begin(), sch.image().end(), sch1.image().begin()));
}

}  // namespace
}  // namespace chronoly
