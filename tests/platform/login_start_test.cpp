/*
 * Tests XdgLoginStart, which keeps a chronoly.desktop autostart entry under the config folder it
 * is given, together with the quoting helper desktopExecArgument. Each test uses its own
 * TempDirectory as the config folder, so the user's real autostart folder is never touched.
 * setEnabled reports an empty string on success and a message on failure, and enabled() reads the
 * entry back from disk.
 */
#include "platform/login_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

// Reads the whole file. A missing file yields an empty string.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LoginStart, TheEntryIsWrittenAndRemoved) {
    TempDirectory config("login-start");
    XdgLoginStart start(config.path(), "/opt/chronoly/bin/chronoly");
    EXPECT_EQ(start.entry(), std::filesystem::path(config.path()) / "autostart/chronoly.desktop");
    EXPECT_FALSE(start.enabled());

    // The config folder starts empty, so this call must also create the autostart subfolder.
    EXPECT_EQ(start.setEnabled(true), "") << "the autostart folder is made when missing";
    EXPECT_TRUE(start.enabled());
    const std::string entry = contents(start.entry());
    // The entry launches the given program with --user. The surrounding newlines make sure it is a
    // whole Exec line.
    EXPECT_NE(entry.find("\nExec=/opt/chronoly/bin/chronoly --user\n"), std::string::npos) << entry;
    // rfind anchored at position 0 is a prefix test: the group header must open the file.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // Checks that no sibling ".new" file remains after the write.
    EXPECT_FALSE(std::filesystem::exists(start.entry().string() + ".new"));

    EXPECT_EQ(start.setEnabled(true), "") << "writing it again is harmless";
    EXPECT_EQ(start.setEnabled(false), "");
    EXPECT_FALSE(start.enabled());
    // Removing twice succeeds, so callers need not check enabled() first.
    EXPECT_EQ(start.setEnabled(false), "") << "removing a missing entry is no error";
}

TEST(LoginStart, AnEntryTheDesktopHidIsOff) {
    TempDirectory config("login-start");
    XdgLoginStart start(config.path(), "chronoly");
    std::filesystem::create_directories(start.entry().parent_path());
    // The entry exists and has an Exec line, but Hidden=true means the desktop has switched it
    // off, so enabled() must say false.
    std::ofstream(start.entry()) << "[Desktop Entry]\nExec=chronoly --user\nHidden=true\n";
    EXPECT_FALSE(start.enabled());
}

TEST(LoginStart, AFolderThatCannotBeMadeIsReported) {
    TempDirectory config("login-start");
    // A plain file named autostart sits where the folder must go, so creating the folder fails.
    std::ofstream(config.file("autostart")) << "a file where the folder goes\n";
    XdgLoginStart start(config.path(), "chronoly");
    const std::string error = start.setEnabled(true);
    // The message names the path that could not be created.
    EXPECT_NE(error.find("cannot create " + config.file("autostart")), std::string::npos) << error;
    EXPECT_FALSE(start.enabled());
}

TEST(LoginStart, ProgramPathsAreQuotedForTheExecKey) {
    struct Case {
        const char* argument;
        const char* exec;
    };
    // A plain path stays bare. A path with a blank, dollar, quote or backslash is wrapped in
    // double quotes, and the special character is escaped. One backslash becomes four (the C++
    // literal shows eight), and an empty argument becomes a pair of quotes.
    const Case cases[] = {
        {"/usr/bin/chronoly", "/usr/bin/chronoly"},
        {"/home/ann/my apps/chronoly", "\"/home/ann/my apps/chronoly\""},
        {"/opt/$HOME/chronoly", "\"/opt/\\$HOME/chronoly\""},
        {"/opt/a\"b/chronoly", "\"/opt/a\\\"b/chronoly\""},
        {"/opt/a\\b/chronoly", "\"/opt/a\\\\\\\\b/chronoly\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopExecArgument(c.argument), c.exec) << c.argument;
}

}  // namespace
}  // namespace chronoly
