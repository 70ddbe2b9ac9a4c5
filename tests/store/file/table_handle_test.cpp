/*
 * Tests TableHandle, which creates, opens, reads and changes tables held in a shared record file,
 * over a MemoryFileSystem that two RecordFileRegistry objects use as two processes. Each test
 * builds handles on the fixture's registries and fills tables with task() records or hand-made
 * ones. It reads them back through idsInOrder() or by position, and many tests end with
 * expectSound(). Cross-registry tests show that puts, transactions and locks made through one
 * registry are seen by handles of the other, including when pages are already cached.
 */
#include "store/file/table_handle.h"

#include <gtest/gtest.h>

#include "runtime/date_time.h"
#include "store/file/file_check.h"
#include "store/file/key_encoding.h"
#include "store/file/memory_file_system.h"
#include "store/file/page_cache.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

// Handles built on process and on otherProcess share the same in-memory SM.KDB but act as separate
// processes for change detection, transactions and locking.
class TableHandleTest : public testing::Test {
protected:
    // Opens a table of this "process", creating it when missing.
    void openOrCreate(TableHandle& t) {
        // open() is tried first so a table made by an earlier step or test body is reused rather
        // than recreated.
        Status s = t.open();
        if (s.code == err::kFileNotFound) {
            // A fatal assertion in this void helper returns only from the helper, so the calling
            // test goes on and fails at its next check.
            ASSERT_TRUE(t.create().ok());
            s = t.open();
        }
        // driverText is printed so a failing open shows the driver's message, not just the code.
        ASSERT_EQ(s.code, 0) << s.driverText;
    }

    // The description "Task <id>" is what the page-cache test later overwrites and compares.
    Record task(int id, DayCount date, TimeValue time, bool disabled = false) {
        Record r(scheduleTable());
        r.setNumber(sch::Id, id);
        r.setText(sch::Description, "Task " + std::to_string(id));
        r.setNumber(sch::Date, date);
        r.setNumber(sch::Time, time);
        r.setFlag(sch::Disabled, disabled);
        return r;
    }

    // Reads with next() or previous() from the position set by positionByKey until
    // kRecordNotAvailable, collecting field 0 of each record; for the Schedule table that is the
    // id and for the tag file it is Usr.
    std::vector<std::int64_t> idsInOrder(TableHandle& t, int key, bool backward = false) {
        std::vector<std::int64_t> ids;
        EXPECT_TRUE(t.positionByKey(key).ok());
        Record r(t.layout());
        while (true) {
            Status s = backward ? t.previous(r) : t.next(r);
            if (s.code == err::kRecordNotAvailable) break;
            EXPECT_TRUE(s.ok()) << s.code << " " << s.driverText;
            // Any other status ends the loop, so a persistent error cannot make it spin forever.
            if (!s.ok()) break;
            ids.push_back(r.number(0));
        }
        return ids;
    }

    void expectSound() {
        // Every fault the check finds becomes a separate non-fatal failure, so one test can report
        // several.
        CheckReport report = checkRecordFile(fs, "SM.KDB");
        for (const auto& f : report.faults) ADD_FAILURE() << f;
    }

    MemoryFileSystem fs;
    RecordFileRegistry process{fs};
    RecordFileRegistry otherProcess{fs};
};

TEST_F(TableHandleTest, MissingTableAndFileReportNotFoundUntilCreated) {
    TableHandle schedule(scheduleTable(), process);
    // Neither the file nor the table exists yet.
    EXPECT_EQ(schedule.open().code, err::kFileNotFound);
    ASSERT_TRUE(schedule.create().ok());
    EXPECT_TRUE(fs.exists("SM.KDB"));
    TableHandle todo(todoTable(), process);
    EXPECT_EQ(todo.open().code, err::kFileNotFound);  // the file exists, the table not yet
    ASSERT_TRUE(todo.create().ok());
    ASSERT_TRUE(schedule.open().ok());
    // A second open on an already open handle is refused rather than reopening it.
    EXPECT_EQ(schedule.open().code, err::kFileAlreadyOpen);
    ASSERT_TRUE(todo.open().ok());
    EXPECT_EQ(schedule.create().code, err::kDriverError);  // never replaced silently
    expectSound();
}

TEST_F(TableHandleTest, ADeclarationThatDiffersFromTheStoredDefinitionIsRefused) {
    TableHandle categories(categoriesTable(), process);
    ASSERT_TRUE(categories.create().ok());
    // Same declared name as the stored Categories table but a 30-byte field and its own key, so
    // the stored definition no longer matches.
    TableLayout wider = TableLayoutBuilder("SM\\!Categories", "CAT")
                            .field("CATEGORY", FieldType::String, 30)
                            .key("KEYCATEGORY", 0x06, {"CATEGORY"})
                            .build();
    TableHandle mismatched(wider, process);
    EXPECT_EQ(mismatched.open().code, err::kInvalidRecordDeclaration);
    // The engine's second declaration of the Schedule table opens it.
    TableHandle sch(scheduleTable(), process);
    // Schedule and Schedule1 are two declarations that must match one stored definition.
    ASSERT_TRUE(sch.create().ok());
    TableHandle sch1(schedule1Table(), process);
    EXPECT_TRUE(sch1.open().ok());
}

TEST_F(TableHandleTest, KeysOrderRecordsAndLeaveOutEmptyOnes) {
    TableHandle t(scheduleTable(), process);
    openOrCreate(t);
    const DayCount d = dayCountOf(2026, 12, 12);
    // Task 3 is disabled and task 5 has date and time 0, which keys on date leave out.
    Record records[] = {task(1, d + 1, 100), task(2, d, 500), task(3, d, 100, true),
                        task(4, d + 2, 1), task(5, 0, 0)};
    for (Record& r : records) ASSERT_TRUE(t.add(r).ok());
    // Records are added in id order, so KEYID gives 1 to 5; in KEYDATE date d holds task 3 at time
    // 100 before task 2 at 500, then task 1 on d+1 and task 4 on d+2; KEYDATEENABLED moves the
    // disabled task 3 to the end, giving 2, 1, 4, 3.
    EXPECT_EQ(idsInOrder(t, sch::KeyId), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(idsInOrder(t, sch::KeyId, true), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
    // Task 5 has neither date nor time: KEYDATE leaves it out.
    EXPECT_EQ(idsInOrder(t, sch::KeyDate), (std::vector<std::int64_t>{3, 2, 1, 4}));
    // Enabled tasks first, earliest first; the disabled one last.
    EXPECT_EQ(idsInOrder(t, sch::KeyDateEnabled), (std::vector<std::int64_t>{2, 1, 4, 3}));
    // Key -1 also returns all five records, including task 5 that the date keys omit.
    EXPECT_EQ(idsInOrder(t, -1), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    std::uint32_t count = 0;
    ASSERT_TRUE(t.recordCount(&count).ok());
    // Five records even though only four appear in KEYDATE.
    EXPECT_EQ(count, 5u);
    expectSound();
}

TEST_F(TableHandleTest, NegativeNumbersSortBeforeZeroAndPositive) {
    TableHandle t(tagFileTable(), process);
    ASSERT_TRUE(t.create().ok());
    ASSERT_TRUE(t.open().ok());
    // The values mix negatives, zero and one above 65535, so the key order checks that the
    // encoding sorts signed numbers numerically across that range.
    for (int usr : {1, -1, 0, -300, 70000}) {
        Record r(tagFileTable());
        r.setNumber(tf::Usr, usr);
        r.setNumber(tf::Ptr, 5);
        ASSERT_TRUE(t.add(r).ok());
    }
    EXPECT_EQ(idsInOrder(t, tf::PtrKey), (std::vector<std::int64_t>{-300, -1, 0, 1, 70000}));
}

TEST_F(TableHandleTest, UniqueKeysRefuseDuplicatesWithoutRegardToCase) {
    TableHandle t(categoriesTable(), process);
    openOrCreate(t);
    Record work(categoriesTable());
    work.setText(cat::Category, "Work");
    ASSERT_TRUE(t.add(work).ok());
    Record other(categoriesTable());
    // Differs from "Work" only in case and a trailing blank, yet both count as the same key.
    other.setText(cat::Category, "WORK ");
    EXPECT_EQ(t.add(other).code, err::kDuplicateKey);
    bool collides = false;
    // duplicate() reports a collision through the out flag without writing anything.
    ASSERT_TRUE(t.duplicate(cat::KeyCategory, other, &collides).ok());
    EXPECT_TRUE(collides);
    // The record held is no collision with itself.
    ASSERT_TRUE(t.positionByKey(cat::KeyCategory).ok());
    ASSERT_TRUE(t.next(work).ok());
    // After next() the handle holds "Work" as its current record, so comparing against that same
    // record is not reported.
    ASSERT_TRUE(t.duplicate(cat::KeyCategory, work, &collides).ok());
    EXPECT_FALSE(collides);
    ASSERT_TRUE(t.duplicate(cat::KeyCategory, other, &collides).ok());
    EXPECT_FALSE(collides);  // writing it back as "WORK" would be no collision
    std::uint32_t count = 0;
    ASSERT_TRUE(t.recordCount(&count).ok());
    // The refused add stored nothing.
    EXPECT_EQ(count, 1u);
    expectSound();
}

TEST_F(TableHandleTest, RecordNumbersAreNeverReused) {
    TableHandle t(todoTable(), process);
    openOrCreate(t);
    Record r(todoTable());
    // The same buffer is added three times, getting record numbers 1, 2 and 3.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.add(r).ok());
    EXPECT_EQ(t.currentRecordNumber(), 3u);
    // Erases record 3, the current one; the next add still gets 4, and even after build() the
    // counter continues at 5.
    ASSERT_TRUE(t.erase().ok());
    ASSERT_TRUE(t.add(r).ok());
    EXPECT_EQ(t.currentRecordNumber(), 4u);
    ASSERT_TRUE(t.build().ok());
    ASSERT_TRUE(t.add(r).ok());
    EXPECT_EQ(t.currentRecordNumber(), 5u);
    expectSound();
}

TEST_F(TableHandleTest, EmptyRemovesOneTablesRecordsKeysAndMemosOnly) {
    TableHandle schedule(scheduleTable(), process);
    TableHandle categories(categoriesTable(), process);
    openOrCreate(schedule);
    openOrCreate(categories);
    // Each record carries a memo so empty() must remove memo entries as well as records and keys.
    for (int id = 1; id <= 40; ++id) {
        Record r = task(id, 100 + id, 10);
        r.setMemo("message " + std::to_string(id));
        ASSERT_TRUE(schedule.add(r).ok());
    }
    Record cat(categoriesTable());
    cat.setText(cat::Category, "Work");
    ASSERT_TRUE(categories.add(cat).ok());

    ASSERT_TRUE(schedule.empty().ok());
    // Starts at -1 so the unkeyed order is checked along with every declared key.
    for (int key = -1; key < static_cast<int>(scheduleTable().keys.size()); ++key) {
        EXPECT_TRUE(idsInOrder(schedule, key).empty()) << key;
    }
    // Preset to 99 so the test proves recordCount() writes 0 rather than leaving the value alone.
    std::uint32_t count = 99;
    ASSERT_TRUE(schedule.recordCount(&count).ok());
    EXPECT_EQ(count, 0u);
    // The other table keeps its record.
    Record kept(categoriesTable());
    ASSERT_TRUE(categories.positionByKey(cat::KeyCategory).ok());
    ASSERT_TRUE(categories.next(kept).ok());
    EXPECT_EQ(kept.text(cat::Category), "Work");
    // The other copy sees the table empty; numbers go on after the old ones.
    TableHandle other(scheduleTable(), otherProcess);
    openOrCreate(other);
    EXPECT_TRUE(idsInOrder(other, sch::KeyId).empty());
    Record again = task(41, 200, 10);
    ASSERT_TRUE(schedule.add(again).ok());
    // Records 1 to 40 were numbered before empty(), so the next number is 41: emptying does not
    // reset the counter.
    EXPECT_EQ(schedule.currentRecordNumber(), 41u);
    expectSound();
}

TEST_F(TableHandleTest, MemoTrailingBlanksAreDroppedAndRestored) {
    TableHandle t(scheduleTable(), process);
    openOrCreate(t);
    Record r = task(1, 10, 10);
    // 500 trailing blanks that storage is expected to drop.
    r.setMemo("Hello" + std::string(500, ' '));
    ASSERT_TRUE(t.add(r).ok());
    // One segment of five bytes.
    const std::string prefix = memoPrefix(t.tableNumber(), 1, 0);
    // Reads the tree directly inside beginRead/endRead to see how the memo was split into
    // segments.
    ASSERT_TRUE(t.file()->beginRead(std::chrono::milliseconds(10)).ok());
    std::optional<EntryView> seg;
    // Segment 0 holds only the five letters and segment 1 does not exist.
    ASSERT_TRUE(t.file()->tree().find(memoKey(t.tableNumber(), 1, 0, 0), &seg).ok());
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->data, "Hello");
    ASSERT_TRUE(t.file()->tree().find(memoKey(t.tableNumber(), 1, 0, 1), &seg).ok());
    EXPECT_FALSE(seg);
    t.file()->endRead();

    Record back(scheduleTable());
    ASSERT_TRUE(t.positionByKey(sch::KeyId).ok());
    ASSERT_TRUE(t.next(back).ok());
    // Reading restores the blanks up to the memo's full width: 5 letters plus 995 blanks make 1000
    // characters.
    EXPECT_EQ(back.memo(), "Hello" + std::string(995, ' '));

    // A long memo spans segments and survives a change of other fields.
    std::string text;
    // 1000 letters cycling a to z with no trailing blank, so nothing is dropped and the text fills
    // the whole width.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
    back.setMemo(text);
    ASSERT_TRUE(t.put(back).ok());
    back.setText(sch::Category, "Home");
    // A second put that changes only Category must keep the memo written by the first.
    ASSERT_TRUE(t.put(back).ok());
    Record again(scheduleTable());
    // reget by the current position reads the stored record, not the buffer, so both values come
    // from storage.
    ASSERT_TRUE(t.reget(t.position(), again).ok());
    EXPECT_EQ(again.memo(), text);
    EXPECT_EQ(again.text(sch::Category), "Home");
    expectSound();
}

TEST_F(TableHandleTest, PositionAtKeyValueReadsForwardAndBackward) {
    TableHandle t(scheduleTable(), process);
    openOrCreate(t);
    // Tasks 2 and 3 share date 200 and time 1, so the probe matches both.
    Record a = task(1, 100, 1), b = task(2, 200, 1), c = task(3, 200, 1), d = task(4, 300, 1);
    for (Record* r : {&a, &b, &c, &d}) ASSERT_TRUE(t.add(*r).ok());
    Record probe(scheduleTable());
    probe.setNumber(sch::Date, 200);
    probe.setNumber(sch::Time, 1);
    Record got(scheduleTable());
    ASSERT_TRUE(t.positionAtKeyValue(sch::KeyDate, probe).ok());
    // next() after positionAtKeyValue yields the first record equal to the value, task 2.
    ASSERT_TRUE(t.next(got).ok());
    EXPECT_EQ(got.number(sch::Id), 2);
    ASSERT_TRUE(t.positionAtKeyValue(sch::KeyDate, probe).ok());
    ASSERT_TRUE(t.previous(got).ok());
    EXPECT_EQ(got.number(sch::Id), 3);  // the last record not higher than the value

    // The lowest time starts before every record of date 300, the highest after.
    probe.setNumber(sch::Date, 300);
    // Component 1 of KEYDATE is the time; false sets its lowest value, so the probe sorts before
    // every date-300 record and next() reaches task 4.
    setKeyComponentExtreme(scheduleTable().keys[sch::KeyDate], 1, false, probe);
    ASSERT_TRUE(t.positionAtKeyValue(sch::KeyDate, probe).ok());
    ASSERT_TRUE(t.next(got).ok());
    EXPECT_EQ(got.number(sch::Id), 4);
    setKeyComponentExtreme(scheduleTable().keys[sch::KeyDate], 1, true, probe);
    ASSERT_TRUE(t.positionAtKeyValue(sch::KeyDate, probe).ok());
    // With the highest time the probe sorts after task 4, the last record, so there is nothing to
    // read.
    EXPECT_EQ(t.next(got).code, err::kRecordNotAvailable);
}

TEST_F(TableHandleTest, PositionsIdentifyRecordsForRegetAndReset) {
    TableHandle t(scheduleTable(), process);
    openOrCreate(t);
    for (int id = 1; id <= 4; ++id) {
        Record r = task(id, 100 * id, 1);
        ASSERT_TRUE(t.add(r).ok());
    }
    Record r(scheduleTable());
    ASSERT_TRUE(t.positionByKey(sch::KeyId).ok());
    ASSERT_TRUE(t.next(r).ok());
    ASSERT_TRUE(t.next(r).ok());
    // The position string of the current record, task 2, is kept to return to it later.
    const std::string second = t.position();
    EXPECT_EQ(second.size(), 8u);
    ASSERT_TRUE(t.next(r).ok());
    // reset() only moves the position on KEYID to the record named by the string; the buffer still
    // holds task 3.
    ASSERT_TRUE(t.reset(sch::KeyId, second).ok());
    EXPECT_EQ(r.number(sch::Id), 3);  // reset leaves the buffer alone
    // The next read after reset() yields the record at that position, task 2, then reading
    // continues to 3.
    ASSERT_TRUE(t.next(r).ok());
    EXPECT_EQ(r.number(sch::Id), 2);
    ASSERT_TRUE(t.next(r).ok());
    EXPECT_EQ(r.number(sch::Id), 3);
    // reget() reads the record at the position into the buffer directly.
    ASSERT_TRUE(t.reget(second, r).ok());
    EXPECT_EQ(r.number(sch::Id), 2);
    // Strings that name no stored record are refused with kRecordNotFound rather than read.
    EXPECT_EQ(t.reget("0000FFFF", r).code, err::kRecordNotFound);
    EXPECT_EQ(t.reget("garbage!", r).code, err::kRecordNotFound);
}

TEST_F(TableHandleTest, PutDetectsAChangeByAnotherProcessAndRegetArmsTheCheckAgain) {
    TableHandle mine(todoTable(), process);
    openOrCreate(mine);
    Record item(todoTable());
    item.setText(tdo::Todo, "Buy milk");
    item.setNumber(tdo::Priority, 5);
    ASSERT_TRUE(mine.add(item).ok());

    TableHandle theirs(todoTable(), otherProcess);
    ASSERT_TRUE(theirs.open().ok());
    Record their(todoTable());
    ASSERT_TRUE(theirs.positionByKey(tdo::KeyTodo).ok());
    ASSERT_TRUE(theirs.next(their).ok());
    their.setText(tdo::Todo, "Buy oat milk");
    // The other process changes the record after this process read it.
    ASSERT_TRUE(theirs.put(their).ok());

    item.setNumber(tdo::Priority, 1);
    // This put is refused because the record changed since this handle read it.
    EXPECT_EQ(mine.put(item).code, err::kRecordChanged);
    mine.watch();
    // watch() is called, then reget reloads the other process's text, after which the put
    // succeeds.
    ASSERT_TRUE(mine.reget(mine.position(), item).ok());
    EXPECT_EQ(item.text(tdo::Todo), "Buy oat milk");
    item.setNumber(tdo::Priority, 1);
    EXPECT_TRUE(mine.put(item).ok());
    // Two handles of one process are no exception.
    their.setNumber(tdo::Priority, 9);
    // theirs still holds the record as read before mine's put, so it is refused the same way.
    EXPECT_EQ(theirs.put(their).code, err::kRecordChanged);
    expectSound();
}

TEST_F(TableHandleTest, PutAndEraseNeedACurrentRecord) {
    TableHandle t(todoTable(), process);
    openOrCreate(t);
    Record r(todoTable());
    // The handle is open but nothing has been read, so there is no current record to put or erase.
    EXPECT_EQ(t.put(r).code, err::kRecordNotAvailable);
    EXPECT_EQ(t.erase().code, err::kRecordNotAvailable);
    TableHandle closed(categoriesTable(), process);
    // This handle was never opened.
    EXPECT_EQ(closed.next(r).code, err::kFileNotOpen);
}

TEST_F(TableHandleTest, TransactionsCommitOrRollBackAcrossTables) {
    TableHandle sch(scheduleTable(), process), scr(scriptingTable(), process);
    openOrCreate(sch);
    openOrCreate(scr);
    TableHandle* both[] = {&sch, &scr};
    // Starts one transaction over both tables, waiting up to two seconds.
    ASSERT_TRUE(process.beginTransaction(both, std::chrono::seconds(2)).ok());
    // A second begin in the same registry is refused while one is active.
    EXPECT_EQ(process.beginTransaction(both, std::chrono::seconds(2)).code,
              err::kTransactionActive);
    Record t = task(1, 1, 1);
    ASSERT_TRUE(sch.add(t).ok());
    Record step(scriptingTable());
    step.setNumber(scr::Id, 1);
    step.setNumber(scr::Sequence, 1);
    ASSERT_TRUE(scr.add(step).ok());
    // Rolling back discards the adds to both tables.
    ASSERT_TRUE(process.rollbackTransaction().ok());
    EXPECT_TRUE(idsInOrder(sch, sch::KeyId).empty());
    EXPECT_TRUE(idsInOrder(scr, scr::KeyId).empty());

    TableHandle otherTodo(scheduleTable(), otherProcess);
    ASSERT_TRUE(otherTodo.open().ok());
    TableHandle* other[] = {&otherTodo};
    // The second transaction adds the same two records and commits them.
    ASSERT_TRUE(process.beginTransaction(both, std::chrono::seconds(2)).ok());
    ASSERT_TRUE(sch.add(t).ok());
    ASSERT_TRUE(scr.add(step).ok());
    // Another process can neither start a transaction nor read meanwhile.
    Record seen(scheduleTable());
    EXPECT_EQ(otherTodo.next(seen).code, err::kFileLocked);
    EXPECT_EQ(otherProcess.beginTransaction(other, std::chrono::seconds(2)).code, err::kFileLocked);
    ASSERT_TRUE(process.commitTransaction().ok());
    // After commit the other process reads the schedule record and can start its own transaction.
    EXPECT_EQ(idsInOrder(otherTodo, sch::KeyId), (std::vector<std::int64_t>{1}));
    ASSERT_TRUE(otherProcess.beginTransaction(other, std::chrono::seconds(2)).ok());
    ASSERT_TRUE(otherProcess.commitTransaction().ok());
    expectSound();
}

TEST_F(TableHandleTest, BuildRestoresLostKeyEntriesAndOpenAsksForItWhenNeeded) {
    TableHandle t(scheduleTable(), process);
    openOrCreate(t);
    for (int id = 1; id <= 50; ++id) {
        Record r = task(id, id, id);
        ASSERT_TRUE(t.add(r).ok());
    }
    // Damage: drop the KEYDATE entries and mark the keys stale.
    RecordFile& file = *t.file();
    ASSERT_TRUE(file.beginChange(std::chrono::seconds(1)).ok());
    // Seeks the first entry at or after the KEYDATE prefix and erases it until the first key past
    // the prefix, removing every KEYDATE entry.
    const std::string prefix = kindPrefix(t.tableNumber(), sch::KeyDate);
    for (;;) {
        std::optional<EntryView> e;
        ASSERT_TRUE(file.tree().seek(prefix, Seek::AtOrAfter, &e).ok());
        if (!e || !startsWith(e->key, prefix)) break;
        ASSERT_TRUE(file.tree().erase(e->key).ok());
    }
    TableInfo info;
    // nextRecord 51 and recordCount 50 match the 50 adds; only the rebuild flag is new.
    info.nextRecord = 51;
    info.recordCount = 50;
    info.flags = TableInfo::kKeysNeedRebuild;
    ASSERT_TRUE(file.tree().put(tableInfoKey(t.tableNumber()), info.encode()).ok());
    ASSERT_TRUE(file.commit().ok());
    // The check must now report faults for the missing entries.
    EXPECT_FALSE(checkRecordFile(fs, "SM.KDB").sound());

    ASSERT_TRUE(t.close().ok());
    // Reopening is refused with kKeysMustBeRebuilt until build() has run.
    EXPECT_EQ(t.open().code, err::kKeysMustBeRebuilt);
    ASSERT_TRUE(t.build().ok());
    ASSERT_TRUE(t.open().ok());
    // All 50 KEYDATE entries are back after the rebuild.
    EXPECT_EQ(idsInOrder(t, sch::KeyDate).size(), 50u);
    expectSound();
}

TEST_F(TableHandleTest, DriverOptions) {
    TableHandle t(scheduleTable(), process);
    openOrCreate(t);
    struct Case {
        const char* option;
        int code;
        const char* reply;
    };
    // Option names match without regard to case, a bare name answers with the current value, and
    // "=no" turns an option off; Recover, KCF and PNM are accepted with an empty reply, while an
    // unknown option returns code 80.
    const Case cases[] = {
        {"FULLBUILD", 0, "OFF"},    {"FULLBUILD=ON", 0, "ON"}, {"fullbuild", 0, "ON"},
        {"FULLBUILD=no", 0, "OFF"}, {"QUICKSCAN=on", 0, "ON"}, {"QUICKSCAN=off", 0, "OFF"},
        {"Recover=10", 0, ""},      {"KCF=/etc/x.cfg", 0, ""}, {"PNM=chronoly", 0, ""},
        {"NOSUCHOPTION=1", 80, ""},
    };
    for (const Case& c : cases) {
        // Preset so an empty expected reply proves send() cleared it.
        std::string reply = "unchanged";
        EXPECT_EQ(t.send(c.option, &reply).code, c.code) << c.option;
        // Replies are only compared when the option was accepted.
        if (c.code == 0) {
            EXPECT_EQ(reply, c.reply) << c.option;
        }
    }
}

TEST_F(TableHandleTest, DeclaredNamesNameFileAndTable) {
    struct Case {
        const char* declared;
        const char* path;
        const char* table;
    };
    // Text before the backslash-exclamation names the file and gains .KDB, text after it names the
    // table; without it the table is UNNAMED, trailing blanks are trimmed, an existing .KDB is not
    // doubled and a dot in a directory name is not taken as an extension.
    const Case cases[] = {
        {"SM\\!Schedule", "SM.KDB", "Schedule"},
        {"TagFile_.KDB                 ", "TagFile_.KDB", "UNNAMED"},
        {"data/SM\\!ToDo", "data/SM.KDB", "ToDo"},
        {"dir.d/plain", "dir.d/plain.KDB", "UNNAMED"},
    };
    for (const Case& c : cases) {
        const TableName n = splitDeclaredName(c.declared);
        EXPECT_EQ(n.path, c.path);
        EXPECT_EQ(n.table, c.table);
    }
}

// A process keeps the pages it read while others change the file. After one
// change by another process they still hold; after two, the space of some
// may hold other pages. Whatever the number of changes in between, and
// whether the cache keeps everything or lets pages go after every read, the
// reader sees the other process's latest records.
TEST_F(TableHandleTest, PagesReadBeforeAnotherProcessesChangesNeverShowWhatTheyReplaced) {
    struct Case {
        int changes;
        std::size_t budget;
    };
    // Default budget keeps every page; the 16 KiB budget lets pages go after reads.
    const Case cases[] = {{1, PageCache::kDefaultBudget},
                          {2, PageCache::kDefaultBudget},
                          {3, PageCache::kDefaultBudget},
                          {1, 16 * 1024},
                          {2, 16 * 1024}};
    // The cache belongs to the whole test binary, so its budget is saved and restored at the end.
    PageCache& cache = processPageCache();
    const std::size_t budget = cache.budget();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("changes " + std::to_string(c.changes) + ", budget " +
                     std::to_string(c.budget));
        cache.setBudget(c.budget);
        TableHandle mine(scheduleTable(), process);
        TableHandle theirs(scheduleTable(), otherProcess);
        openOrCreate(mine);
        ASSERT_TRUE(theirs.open().ok());
        // The 400 records are added only once, in round 0; later cases reuse the same file.
        if (round == 0) {
            for (int id = 1; id <= 400; ++id) {
                // Dates 9000 to 9049 spread the records over many KEYDATE values.
                Record r = task(id, 9000 + id % 50, 100);
                ASSERT_TRUE(mine.add(r).ok());
            }
        }
        const auto describe = [](int id, int version) {
            return "Task " + std::to_string(id) + " version " + std::to_string(version);
        };
        const auto descriptions = [](TableHandle& t) {
            std::vector<std::string> texts;
            EXPECT_TRUE(t.positionByKey(sch::KeyId).ok());
            Record r(t.layout());
            while (t.next(r).ok()) texts.push_back(r.text(sch::Description));
            return texts;
        };
        (void)descriptions(mine);  // every page of the table is cached now
        std::vector<std::string> expected;
        for (int change = 0; change < c.changes; ++change) {
            // round grows with every change, so each pass writes text no earlier pass wrote.
            ++round;
            expected.clear();
            TableHandle* tables[] = {&theirs};
            // Each change is one transaction of the other process over every record.
            ASSERT_TRUE(otherProcess.beginTransaction(tables, TableHandle::kDefaultWait).ok());
            ASSERT_TRUE(theirs.positionByKey(sch::KeyId).ok());
            Record r(theirs.layout());
            while (theirs.next(r).ok()) {
                const int id = static_cast<int>(r.number(sch::Id));
                r.setText(sch::Description, describe(id, round));
                ASSERT_TRUE(theirs.put(r).ok());
                expected.push_back(describe(id, round));
            }
            ASSERT_TRUE(otherProcess.commitTransaction().ok());
        }
        // mine must see the last round's descriptions, not texts from its cached pages.
        EXPECT_EQ(descriptions(mine), expected);
    }
    cache.setBudget(budget);
    expectSound();
}

}  // namespace
}  // namespace chronoly
