#pragma once
// The nine settings of section "Settings" in RX40.INI. Values are decimal
// text, a missing or non-numeric value reads as 0; StartUpSchedule and
// StartUpActive are stored as their opposite (1 minus the setting), so
// both are on when their key is missing.

#include <cstdint>
#include <string>

namespace chronoly {

struct Settings {
    std::int32_t historyExpires = 0;
    bool removeUncompleted = false;
    bool startUpSchedule = true;
    bool startUpToDo = false;
    bool startUpActive = true;  // the scheduler-active flag itself
    bool startUpMinimized = false;
    bool fullSchedule = false;
    bool hideToolbar = false;
    bool noTray = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Reads the nine keys in the order above.
Settings loadSettings(const std::string& iniFile);
// Writes the nine keys in the order above; false when the file could not
// be written.
bool saveSettings(const Settings& settings, const std::string& iniFile);

}  // namespace chronoly
