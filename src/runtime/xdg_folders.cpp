/*
 * Works out the folders Chronoly reads and writes outside its working folder. The user's data and
 * config folders come from the XDG and HOME environment values, and the shipped data folder comes
 * from the program's folder. baseDirectory takes an absolute XDG value, else HOME joined with the
 * fallback, else an empty path. userDataDirectory adds "chronoly" to that base, while
 * userConfigDirectory uses the base as it is. preparedUserDataDirectory reads the environment
 * through environmentValue, creates the folder with its parents, and reports every failure in the
 * returned error text instead of throwing.
 */
#include "runtime/xdg_folders.h"

#include <cstdlib>
#include <system_error>

namespace chronoly {

namespace {

#ifndef CHRONOLY_DATA_FROM_PROGRAM
#error "CHRONOLY_DATA_FROM_PROGRAM: the data folder relative to the programs' folder"
#endif

std::filesystem::path baseDirectory(std::string_view xdgValue, std::string_view home,
                                    std::string_view homeRelative) {
    const std::filesystem::path xdg(xdgValue);
    // A relative or empty XDG value falls through to HOME: XDG_DATA_HOME="data" with
    // HOME="/home/u" gives "/home/u/.local/share".
    if (!xdgValue.empty() && xdg.is_absolute()) return xdg;
    if (home.empty()) return {};
    return std::filesystem::path(home) / homeRelative;
}

}  // namespace

std::filesystem::path shippedDataDirectory(const std::filesystem::path& programDirectory) {
    // lexically_normal folds the ".." steps of the relative data path without touching the disk,
    // so the result need not exist.
    return (programDirectory / CHRONOLY_DATA_FROM_PROGRAM).lexically_normal();
}

std::filesystem::path userDataDirectory(std::string_view xdgDataHome, std::string_view home) {
    const std::filesystem::path base = baseDirectory(xdgDataHome, home, ".local/share");
    // An empty base stays empty, so callers can tell "no folder" from a real path.
    return base.empty() ? base : base / "chronoly";
}

std::filesystem::path userConfigDirectory(std::string_view xdgConfigHome, std::string_view home) {
    return baseDirectory(xdgConfigHome, home, ".config");
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

PreparedFolder preparedUserDataDirectory() {
    PreparedFolder folder;
    folder.path = userDataDirectory(environmentValue("XDG_DATA_HOME"), environmentValue("HOME"));
    if (folder.path.empty()) {
        folder.error = "neither XDG_DATA_HOME nor HOME names a folder";
        return folder;
    }
    std::error_code error;
    // The error_code overload does not throw, and a folder that already exists is not an error.
    std::filesystem::create_directories(folder.path, error);
    // A path already taken by a file may leave no error from create_directories, so the type is
    // checked. If is_directory itself fails, its own error is kept rather than not_a_directory.
    if (!error && !std::filesystem::is_directory(folder.path, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) folder.error = "cannot create " + folder.path.string() + ": " + error.message();
    return folder;
}

}  // namespace chronoly
