/*
 * Reads and writes a window's placement as the keys XPosit, YPosit, Width, Height and Maximize of
 * one INI section. Restoring moves the window only when it is not maximised and both coordinates
 * are nonzero, and sets the maximised state last.
 */
#include "runtime/window_placement.h"

#include "runtime/ini_file.h"

namespace chronoly {

void restoreWindowPlacement(PlacedWindow& window, const std::string& ini,
                            std::string_view section) {
    if (readIniNumber(ini, section, "XPosit") == 0) return;
    if (!window.isMaximised()) {
        const int x = readIniNumber(ini, section, "XPosit");
        const int y = readIniNumber(ini, section, "YPosit");
        // A coordinate of 0 on either axis, e.g. x=0, y=120, leaves the designed placement.
        if (x != 0 && y != 0) {
            PlacedWindow::Rect rect = window.normalGeometry();
            bool place = true;
            if (window.isResizable()) {
                const int width = readIniNumber(ini, section, "Width");
                const int height = readIniNumber(ini, section, "Height");
                // A resizable window takes position and size together or neither; a fixed-size one
                // only moves.
                if (width == 0 || height == 0) {
                    place = false;
                } else {
                    rect.width = width;
                    rect.height = height;
                }
            }
            if (place) {
                rect.x = x;
                rect.y = y;
                window.setNormalGeometry(rect);
            }
        }
    }
    // Any value but "Yes", a missing key included, leaves the window not maximised.
    window.setMaximised(readIniString(ini, section, "Maximize", "") == "Yes");
}

void saveWindowPlacement(PlacedWindow& window, const std::string& ini, std::string_view section) {
    const bool maximised = window.isMaximised();
    if (window.isMinimised()) return;
    // Saved even when maximised, so the window still returns to its normal size.
    const PlacedWindow::Rect rect = window.normalGeometry();
    writeIniString(ini, section, "Maximize", maximised ? "Yes" : "No");
    writeIniString(ini, section, "XPosit", std::to_string(rect.x));
    writeIniString(ini, section, "YPosit", std::to_string(rect.y));
    writeIniString(ini, section, "Width", std::to_string(rect.width));
    writeIniString(ini, section, "Height", std::to_string(rect.height));
}

}  // namespace chronoly
