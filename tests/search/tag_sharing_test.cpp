// Two copies of the program share the tag table: a tag one of them sets
// or clears is what the other sees next, even while it holds the table
// open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "search/tag_service.h"
#include "support/child_process.h"
#include "support/scripted_prompter.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;
using testing_support::ScriptedPrompter;
using testing_support::TempDirectory;

class TagSharingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }

    std::string other(const std::string& command, std::uint32_t id) {
        ChildProcess child({TAG_WORKER, dir_.path(), command, std::to_string(id)});
        const std::string answer = child.readLine(std::chrono::seconds(20)).value_or("");
        const int status = child.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return answer;
    }
    bool tagged(std::uint32_t id) { return *runToCompletion(tags_.isTagged(kScheduleTags, id)); }

    TempDirectory dir_{"chronoly-tags"};
    std::string previous_;
    RecordFileRegistry registry_{realFileSystem()};
    ScriptedPrompter prompter_;
    RecordStore store_{prompter_, registry_};
    ImmediateProgressRunner progress_;
    TagService tags_{store_, progress_};
};

TEST_F(TagSharingTest, ATagSetOrClearedByOneCopyIsSeenByTheOther) {
    ASSERT_TRUE(*runToCompletion(tags_.setTag(kScheduleTags, 11, "11")));
    EXPECT_EQ(other("tagged", 11), "yes");
    EXPECT_EQ(other("tagged", 12), "no");

    // This copy keeps the table open, as a window using tags would.
    ASSERT_TRUE(runToCompletion(store_.useTable(store_.tagFile()))->opened);
    EXPECT_EQ(other("set", 12), "yes");
    EXPECT_TRUE(tagged(12));
    EXPECT_EQ(other("clear", 11), "yes");
    EXPECT_FALSE(tagged(11));
    store_.releaseTable(store_.tagFile());
    EXPECT_TRUE(prompter_.shown.empty());
}

}  // namespace
}  // namespace chronoly
