#pragma once
// Whether Chronoly starts when the user logs in: an entry in the desktop's
// autostart folder (XDG autostart, ~/.config/autostart/chronoly.desktop).
// Nothing of it goes into RX40.INI: the desktop reads the entry at log-in,
// before any Chronoly runs.

#include <filesystem>
#include <string>

namespace chronoly {

class LoginStart {
public:
    virtual ~LoginStart() = default;
    virtual bool enabled() const = 0;
    // Writes or removes the entry. Empty when done, else what went wrong.
    virtual std::string setEnabled(bool on) = 0;
};

// The autostart folder's entry, starting `program` with --user, so that
// the schedule at log-in is the one the menu entry opens.
class XdgLoginStart final : public LoginStart {
public:
    // `configDirectory`: $XDG_CONFIG_HOME or ~/.config (userConfigDirectory).
    XdgLoginStart(std::filesystem::path configDirectory, std::string program);

    // On when the entry is there and not hidden (a desktop's own settings
    // turn an entry off with Hidden=true).
    bool enabled() const override;
    std::string setEnabled(bool on) override;

    const std::filesystem::path& entry() const { return entry_; }
    // The entry's text.
    std::string entryText() const;

private:
    std::filesystem::path entry_;
    std::string program_;
};

// `argument` as the Exec key of a desktop entry wants it: quoted when it
// holds a blank or a reserved character, with ", `, $ and \ escaped inside
// the quotes, and every \ doubled again for the entry's string value.
std::string desktopExecArgument(const std::string& argument);

}  // namespace chronoly
