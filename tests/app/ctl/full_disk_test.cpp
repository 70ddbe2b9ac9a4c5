// chronolyctl adding tasks on a real file system that fills up: every add
// either is acknowledged with its ID or ends with the standard warning that
// names the full disk, the file stays sound throughout, and once space
// returns everything acknowledged is there and adds work again.

#include <sys/mount.h>

#include <set>

#include "ctl_test_support.h"
#include "store/file/file_check.h"

namespace chronoly::ctl::testing {
namespace {

namespace fs = std::filesystem;

// A small tmpfs mounted over a scratch folder for the test's length.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& dir) : dir_(dir), before_(fs::current_path()) {
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        // chronolyctl -C leaves the test in the folder, which keeps the
        // mount busy.
        std::error_code ec;
        fs::current_path(before_, ec);
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    bool grow() { return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, "size=1m") == 0; }

private:
    std::string dir_;
    fs::path before_;
    bool mounted_ = false;
};

std::vector<std::string> addArguments(const std::string& dir, int n) {
    return {"-C",
            dir,
            "add",
            "--type",
            "Run Program",
            "--description",
            "task " + std::to_string(n),
            "--command",
            "echo " + std::to_string(n),
            "--schedule",
            "Once",
            "--date",
            "2030-01-01",
            "--time",
            "10:00",
            "--message",
            std::string(600, 'm')};
}

TEST(FullDisk, AddsAreAcknowledgedOrRefusedAndNothingAcknowledgedIsLost) {
    TempDirectory dir("chronoly-full");
    ASSERT_FALSE(dir.path().empty());
    SmallFileSystem small(dir.path());
    if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";

    std::set<std::string> acknowledged;
    int refused = 0;
    for (int n = 1; n <= 400 && refused < 3; ++n) {
        const RunResult run = runCtl(addArguments(dir.path(), n));
        if (run.code == 0) {
            acknowledged.insert(run.out.substr(0, run.out.find('\n')));
            continue;
        }
        ++refused;
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("No space left on device (28)"), std::string::npos) << run.err;
        EXPECT_TRUE(checkRecordFile(realFileSystem(), dir.file("SM.KDB")).sound());
    }
    ASSERT_EQ(refused, 3) << "the file system never filled";
    ASSERT_FALSE(acknowledged.empty());

    ASSERT_TRUE(small.grow());
    EXPECT_EQ(runCtl(addArguments(dir.path(), 1000)).code, 0);
    const RunResult list = runCtl({"-C", dir.path(), "list", "--json"});
    ASSERT_EQ(list.code, 0) << list.err;
    for (const std::string& id : acknowledged) {
        EXPECT_NE(list.out.find("\"id\": " + id + ","), std::string::npos) << "task " << id;
    }
    const CheckReport report = checkRecordFile(realFileSystem(), dir.file("SM.KDB"));
    EXPECT_EQ(report.faults, std::vector<std::string>{});
    EXPECT_EQ(report.records, acknowledged.size() + 1);
}

}  // namespace
}  // namespace chronoly::ctl::testing
