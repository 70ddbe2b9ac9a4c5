#pragma once
// The main frame's life in the notification area (the tray), as plain
// logic over a small port, so that both paths (a tray to go to, or none)
// are tested without a desktop.
//
// Minimised, the frame goes to the tray: the icon is added with the
// caption as its tip and the window is hidden. Where no icon can be added
// (no tray, or NoTray on) the frame stays an ordinary minimised window.

#include <string>

namespace chronoly {

// What the dock needs of the frame's window and of the tray icon.
class TrayPort {
public:
    virtual ~TrayPort() = default;
    // Shows the icon with `tip`; false when it could not be shown.
    virtual bool addIcon(const std::string& tip) = 0;
    // Removes the icon; false when it could not be removed.
    virtual bool removeIcon() = 0;
    virtual void setIconTip(const std::string& tip) = 0;

    virtual std::string caption() const = 0;
    virtual bool windowMinimised() const = 0;
    virtual bool windowVisible() const = 0;
    virtual void leaveMinimised() = 0;
    virtual void hideWindow() = 0;
    // Shows the window in its normal state.
    virtual void showWindowNormal() = 0;
    virtual void bringToFront() = 0;
};

class TrayDock {
public:
    static constexpr std::size_t kTipLength = 64;
    static constexpr const char* kStartTip = "Double-click here to restore";

    explicit TrayDock(TrayPort& port) : port_(port) {}

    void setNoTray(bool noTray) { noTray_ = noTray; }
    bool noTray() const { return noTray_; }
    // The icon is shown and the window hidden behind it.
    bool inTray() const { return inTray_; }
    const std::string& tip() const { return tip_; }

    // The window reports that it has been minimised.
    void windowMinimised();
    // A click on the icon or its menu's "&Restore": only while in the tray.
    void restore();
    // A due task brings the frame back (also from an ordinary minimised
    // state).
    void restoreForTask();
    // The tip the scheduler keeps current; the icon shows it while it is
    // there.
    void setTip(const std::string& tip);
    // In the tray the window stays hidden; out of it the window is shown.
    void keepVisibility();
    // Close-down: the icon goes.
    void removeForGood();

private:
    TrayPort& port_;
    bool noTray_ = false;
    bool inTray_ = false;
    std::string tip_ = kStartTip;
};

}  // namespace chronoly
