#pragma once
// Where Chronoly's files live outside the folder it works in: the data it
// ships (the help file, the key list) beside its programs, and the user's
// own folders as the XDG base directories name them.

#include <filesystem>
#include <string>
#include <string_view>

namespace chronoly {

// The shipped data of a program in `programDirectory`: share/chronoly
// beside its bin folder, in the build tree as where it is installed.
std::filesystem::path shippedDataDirectory(const std::filesystem::path& programDirectory);

// $XDG_DATA_HOME/chronoly, else ~/.local/share/chronoly. As the XDG rules
// say, a relative XDG_DATA_HOME is ignored. Empty when neither is usable.
std::filesystem::path userDataDirectory(std::string_view xdgDataHome, std::string_view home);

// $XDG_CONFIG_HOME, else ~/.config, under the same rules.
std::filesystem::path userConfigDirectory(std::string_view xdgConfigHome, std::string_view home);

struct PreparedFolder {
    std::filesystem::path path;
    std::string error;  // empty when `path` exists and is a directory
};

// userDataDirectory() from this process's environment, created with its
// parents when missing: the folder the launcher starts Chronoly on.
PreparedFolder preparedUserDataDirectory();

// The value of environment variable `name`; empty when it is not set.
std::string_view environmentValue(const char* name);

}  // namespace chronoly
