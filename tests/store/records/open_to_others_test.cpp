/*
 * Checks recordFilesOpenToOthers, which lists the record folder and any record files that users
 * other than the owner and group may write. A folder and files writable only by owner or group
 * give no lines. A world-writable folder, even with the sticky bit set in 01777, and a
 * world-writable file give one line each, with the folder first.
 */
#include "store/records/open_to_others.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

TEST(RecordFilesOpenToOthers, NamesTheFolderAndFilesOthersMayWriteAndNothingElse) {
    TempDirectory dir("chronoly-open");
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.file("SM.KDB")) << "x";
    std::ofstream(dir.file("TagFile_.KDB")) << "x";
    ::chmod(dir.path().c_str(), 0775);
    ::chmod(dir.file("SM.KDB").c_str(), 0664);
    ::chmod(dir.file("TagFile_.KDB").c_str(), 0600);
    EXPECT_EQ(recordFilesOpenToOthers(dir.path()), std::vector<std::string>{})
        << "owner and group may write";

    ::chmod(dir.file("SM.KDB").c_str(), 0666);
    ::chmod(dir.path().c_str(), 01777);
    // TagFile_.KDB stays at 0600, so only the folder and SM.KDB are named.
    const auto lines = recordFilesOpenToOthers(dir.path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("folder " + dir.path()), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(dir.file("SM.KDB")), std::string::npos) << lines[1];
    ::chmod(dir.path().c_str(), 0700);
}

}  // namespace
}  // namespace chronoly
