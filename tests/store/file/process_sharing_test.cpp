// Several real processes on one record file: commits survive SIGKILL, no
// update is lost between processes, and a dead lock holder blocks no one.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "store/file/file_check.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"
#include "support/child_process.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;

// Each test gets a fresh temporary directory and starts helper processes on the record file in it.
class ProcessSharingTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "chronoly-share-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so pattern then
        // holds its path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<ChildProcess> worker(const std::vector<std::string>& args) {
        // The worker program's path comes first, followed by the mode and its arguments.
        std::vector<std::string> argv{RECORD_FILE_WORKER};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(argv);
    }

    std::string file() const { return dir_ + "/SM.KDB"; }

    // The Schedule table of the test's directory, not of the working one.
    const TableLayout& schedule() {
        // The layout is built once and kept in layout_, so every handle and record in a test
        // refers to the same object.
        if (!layout_) {
            layout_ = scheduleTable();
            layout_->declaredName = dir_ + "/SM\\!Schedule";
        }
        return *layout_;
    }

    void expectSound() {
        // checkRecordFile must report no faults after the processes are done with the file.
        const CheckReport report = checkRecordFile(realFileSystem(), file());
        EXPECT_EQ(report.faults, std::vector<std::string>{});
    }

    std::string dir_;
    std::optional<TableLayout> layout_;
};

TEST_F(ProcessSharingTest, EveryAcknowledgedCommitSurvivesSigkill) {
    std::set<int> acknowledged;
    std::mt19937 rng(2024);
    int kills = 0;
    for (; kills < 120; ++kills) {
        auto child = worker({"commit-loop", dir_});
        ASSERT_TRUE(child->started());
        // Let it commit for a random while, then kill it mid-flight.
        const int wanted = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < wanted; ++i) {
            auto line = child->readLine(std::chrono::seconds(20));
            ASSERT_TRUE(line) << "worker stopped reporting";
            // Each line must start with "ack "; the number after those four characters is a
            // committed record id.
            ASSERT_EQ(line->rfind("ack ", 0), 0u) << *line;
            acknowledged.insert(std::stoi(line->substr(4)));
        }
        // The kill lands at an arbitrary point, possibly in the middle of a commit.
        child->signal(SIGKILL);
        // Commits acknowledged while the signal was on its way count too.
        while (auto line = child->readLine(std::chrono::milliseconds(200))) {
            if (line->rfind("ack ", 0) == 0) acknowledged.insert(std::stoi(line->substr(4)));
        }
        const int status = child->wait();
        // WIFSIGNALED proves the worker was killed rather than exiting on its own.
        ASSERT_TRUE(WIFSIGNALED(status)) << "worker ended by itself: " << status;
    }
    EXPECT_GE(kills, 100);

    expectSound();
    RecordFileRegistry registry(realFileSystem());
    TableHandle table(schedule(), registry);
    ASSERT_TRUE(table.open().ok());
    std::set<int> found;
    Record r(schedule());
    table.positionByKey(sch::KeyId);
    while (table.next(r).ok()) {
        found.insert(static_cast<int>(r.number(sch::Id)));
        // Each record's memo must have exactly Id % 700 characters before its trailing blanks, so
        // id 1405 needs 5; find_last_not_of gives npos on an all-blank memo and npos + 1 is 0.
        EXPECT_EQ(r.memo().find_last_not_of(' ') + 1, r.number(sch::Id) % 700);
    }
    // Records may exist beyond the acknowledged ones, but no acknowledged id may be missing.
    for (int id : acknowledged) EXPECT_TRUE(found.count(id)) << "lost commit " << id;
}

TEST_F(ProcessSharingTest, FourProcessesIncrementingSharedRecordsLoseNoUpdate) {
    {
        RecordFileRegistry registry(realFileSystem());
        TableHandle table(schedule(), registry);
        ASSERT_TRUE(table.create().ok());
        ASSERT_TRUE(table.open().ok());
        for (int id = 1; id <= 5; ++id) {
            Record r(schedule());
            r.setNumber(sch::Id, id);
            ASSERT_TRUE(table.add(r).ok());
        }
    }
    constexpr int kPerProcess = 150;
    std::vector<std::unique_ptr<ChildProcess>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(worker({"increment", dir_, std::to_string(kPerProcess)}));
    for (auto& w : workers) {
        // Each worker must report "done 150" within two minutes and then exit with status 0.
        auto line = w->readLine(std::chrono::seconds(120));
        EXPECT_EQ(line.value_or("(nothing)"), "done " + std::to_string(kPerProcess));
        const int status = w->wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    expectSound();
    RecordFileRegistry registry(realFileSystem());
    TableHandle table(schedule(), registry);
    ASSERT_TRUE(table.open().ok());
    std::int64_t total = 0;
    Record r(schedule());
    table.positionByKey(sch::KeyId);
    while (table.next(r).ok()) total += r.number(sch::Every);
    // Four workers each add 150 across the records' Every fields, so any lost update leaves the
    // total below 600.
    EXPECT_EQ(total, 4 * kPerProcess);
}

TEST_F(ProcessSharingTest, AReadSequenceLetsAWaitingWriterPassAndReadsItsNewState) {
    RecordFileRegistry registry(realFileSystem());
    TableHandle table(schedule(), registry);
    ASSERT_TRUE(table.create().ok());
    ASSERT_TRUE(table.open().ok());
    for (int id = 1; id <= 200; ++id) {
        Record r(schedule());
        r.setNumber(sch::Id, id);
        ASSERT_TRUE(table.add(r).ok());
    }
    auto writer = worker({"commit-loop", dir_});
    // The writer's first "ack" shows it is committing before the read sequence begins.
    ASSERT_EQ(writer->readLine(std::chrono::seconds(20)).value_or("").rfind("ack ", 0), 0u);

    // Scans in one sequence for longer than the writer waits (5 seconds)
    // before it gives up: holding the slot throughout would make it fail.
    std::uint32_t before = 0, after = 0;
    {
        ReadScope sequence(*table.file(), std::chrono::seconds(5));
        ASSERT_TRUE(sequence.status().ok());
        ASSERT_TRUE(table.recordCount(&before).ok());
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5500);
        Record r(schedule());
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(table.positionByKey(sch::KeyId).ok());
            Status s;
            while ((s = table.next(r)).ok()) {
            }
            // A scan ends only when no record is left; any other status fails the test.
            ASSERT_EQ(s.code, err::kRecordNotAvailable);
        }
        ASSERT_TRUE(table.recordCount(&after).ok());
    }
    // A higher count inside the same sequence shows the writer's commits became visible while the
    // sequence was held.
    EXPECT_GT(after, before);
    writer->signal(SIGKILL);
    while (writer->readLine(std::chrono::milliseconds(200))) {
    }
    const int status = writer->wait();
    // Being killed, rather than exiting, shows the writer never timed out waiting for the file.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer gave up waiting: " << status;
    expectSound();
}

TEST_F(ProcessSharingTest, AKilledLockHolderBlocksNoOne) {
    auto holder = worker({"hold-lock", dir_});
    // The worker prints "locked" once it holds the lock.
    ASSERT_EQ(holder->readLine(std::chrono::seconds(20)).value_or(""), "locked");
    RecordFileRegistry registry(realFileSystem());
    TableHandle table(schedule(), registry);
    // Even opening waits for the holder's change to end.
    EXPECT_EQ(table.open().code, err::kFileLocked);
    // Waiting for the killed holder ensures it is gone before the second open.
    holder->signal(SIGKILL);
    holder->wait();
    ASSERT_TRUE(table.open().ok());
    TableHandle* tables[] = {&table};
    // The transaction must start within 500 ms, so a lock left by the dead holder would fail this
    // step.
    ASSERT_TRUE(registry.beginTransaction(tables, std::chrono::milliseconds(500)).ok());
    Record r(schedule());
    r.setNumber(sch::Id, 1);
    EXPECT_TRUE(table.add(r).ok());
    EXPECT_TRUE(registry.commitTransaction().ok());
    expectSound();
}

}  // namespace
}  // namespace chronoly
