#include "app/desktop/frame/tray_dock.h"

namespace chronoly {

void TrayDock::windowMinimised() {
    if (inTray_ || noTray_) return;
    tip_ = port_.caption().substr(0, kTipLength);
    if (!port_.addIcon(tip_)) return;  // stays an ordinary minimised window
    port_.hideWindow();
    inTray_ = true;
}

void TrayDock::restore() {
    if (!inTray_) return;
    port_.leaveMinimised();
    if (port_.removeIcon()) {
        port_.showWindowNormal();
        port_.bringToFront();
        inTray_ = false;
        return;
    }
    // The icon is still wanted where it is; if it cannot even be shown
    // again, the window must not stay hidden with no way back.
    if (!port_.addIcon(tip_)) {
        inTray_ = false;
        port_.showWindowNormal();
    }
}

void TrayDock::restoreForTask() {
    if (!inTray_ && !port_.windowMinimised()) return;
    port_.leaveMinimised();
    if (!noTray_ && inTray_ && port_.removeIcon()) {
        port_.showWindowNormal();
        inTray_ = false;
    }
}

void TrayDock::setTip(const std::string& tip) {
    tip_ = tip.substr(0, kTipLength);
    if (inTray_) port_.setIconTip(tip_);
}

void TrayDock::keepVisibility() {
    if (inTray_ && port_.windowVisible()) {
        port_.hideWindow();
    } else if (!inTray_ && !port_.windowVisible()) {
        port_.showWindowNormal();
    }
}

void TrayDock::removeForGood() {
    if (inTray_) port_.removeIcon();
    inTray_ = false;
}

}  // namespace chronoly
