/*
 * Checks where user data, user configuration and shipped data live, and that the user data folder
 * gets created. userDataDirectory and userConfigDirectory take an XDG value and a home folder as
 * strings, so their cases need no environment. preparedUserDataDirectory reads XDG_DATA_HOME
 * itself, so that test points the variable at a scratch folder and puts back the saved value at
 * the end.
 */
#include "runtime/xdg_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

TEST(XdgFolders, TheXdgVariableCountsOnlyWhenAbsolute) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* data;
        const char* config;
    };
    // A relative XDG value is ignored in favour of the home folder. Data gets a chronoly folder
    // while config does not. With neither an XDG value nor a home folder, both paths come out
    // empty.
    const Case cases[] = {
        {"", "/home/ann", "/home/ann/.local/share/chronoly", "/home/ann/.config"},
        {"/srv/ann", "/home/ann", "/srv/ann/chronoly", "/srv/ann"},
        {"relative/share", "/home/ann", "/home/ann/.local/share/chronoly", "/home/ann/.config"},
        {"/srv/ann", "", "/srv/ann/chronoly", "/srv/ann"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
        EXPECT_EQ(userDataDirectory(c.xdg, c.home).string(), c.data);
        EXPECT_EQ(userConfigDirectory(c.xdg, c.home).string(), c.config);
    }
}

TEST(XdgFolders, ShippedDataLiesBesideTheProgramsFolder) {
    // The shipped data sits under share/chronoly beside the given bin folder.
    EXPECT_EQ(shippedDataDirectory("/usr/bin").string(), "/usr/share/chronoly");
    EXPECT_EQ(shippedDataDirectory("/home/ann/.local/bin").string(),
              "/home/ann/.local/share/chronoly");
}

// The launcher's folder is made when missing, with its parents; a file in
// its place is an error, not a folder.
TEST(XdgFolders, TheUserDataFolderIsCreatedWhenMissing) {
    TempDirectory scratch("xdg");
    // The current value is saved so the variable can be put back once the test ends.
    const std::string saved = std::string(environmentValue("XDG_DATA_HOME"));
    // The deep/share folders do not exist yet, so the call must create the parents as well.
    const std::string base = scratch.file("deep/share");
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    PreparedFolder made = preparedUserDataDirectory();
    EXPECT_EQ(made.error, "");
    EXPECT_EQ(made.path.string(), base + "/chronoly");
    EXPECT_TRUE(std::filesystem::is_directory(made.path));
    EXPECT_EQ(preparedUserDataDirectory().error, "") << "an existing folder is fine";

    const std::string blocked = scratch.file("blocked");
    std::filesystem::create_directories(blocked);
    // A plain file named chronoly occupies the folder's place, so creation must fail and report
    // the path.
    std::ofstream(blocked + "/chronoly") << "a file\n";
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    made = preparedUserDataDirectory();
    EXPECT_NE(made.error.find("cannot create " + blocked + "/chronoly"), std::string::npos)
        << made.error;

    // An empty saved value unsets the variable instead of setting it to empty.
    if (saved.empty()) {
        ::unsetenv("XDG_DATA_HOME");
    } else {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace chronoly
