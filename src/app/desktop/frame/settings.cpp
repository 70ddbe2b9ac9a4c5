/*
 * Reads and writes the nine keys of section "Settings" in an INI file as integers; loadSettings
 * turns each nonzero value into on, and both functions invert StartUpSchedule and StartUpActive so
 * the file holds their opposite.
 */
#include "app/desktop/frame/settings.h"

#include "runtime/ini_file.h"

namespace chronoly {

namespace {
constexpr const char* kSection = "Settings";
}

Settings loadSettings(const std::string& ini) {
    Settings s;
    s.historyExpires = readIniNumber(ini, kSection, "HistoryExpires");
    s.removeUncompleted = readIniNumber(ini, kSection, "RemoveUncompleted") != 0;
    // Subtraction binds before !=, so this is (1 - n) != 0: a stored 0 or a missing key gives on,
    // a stored 1 gives off.
    s.startUpSchedule = 1 - readIniNumber(ini, kSection, "StartUpSchedule") != 0;
    s.startUpToDo = readIniNumber(ini, kSection, "StartUpToDo") != 0;
    s.startUpActive = 1 - readIniNumber(ini, kSection, "StartUpActive") != 0;
    s.startUpMinimized = readIniNumber(ini, kSection, "StartUpMinimized") != 0;
    s.fullSchedule = readIniNumber(ini, kSection, "FullSchedule") != 0;
    s.hideToolbar = readIniNumber(ini, kSection, "HideToolbar") != 0;
    s.noTray = readIniNumber(ini, kSection, "NoTray") != 0;
    return s;
}

bool saveSettings(const Settings& s, const std::string& ini) {
    auto put = [&](const char* key, std::int64_t value) {
        return writeIniString(ini, kSection, key, std::to_string(value));
    };
    // The && chain stops at the first failed write, so the keys after it are left as they were in
    // the file.
    return put("HistoryExpires", s.historyExpires) &&
           put("RemoveUncompleted", s.removeUncompleted) &&
           put("StartUpSchedule", 1 - static_cast<int>(s.startUpSchedule)) &&
           put("StartUpToDo", s.startUpToDo) &&
           put("StartUpActive", 1 - static_cast<int>(s.startUpActive)) &&
           put("StartUpMinimized", s.startUpMinimized) && put("FullSchedule", s.fullSchedule) &&
           put("HideToolbar", s.hideToolbar) && put("NoTray", s.noTray);
}

}  // namespace chronoly
