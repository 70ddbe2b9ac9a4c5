/*
 * Adapts a QWidget to the PlacedWindow interface, so that the shared placement code can read and
 * set its state, and uses it to restore or save that placement under a section of RX40.INI.
 */
#include "app/desktop/widgets/widget_placement.h"

#include "app/desktop/widgets/unattended_run.h"

namespace chronoly {

bool WidgetPlacement::isMaximised() const { return widget_.isMaximized(); }

void WidgetPlacement::setMaximised(bool maximised) {
    widget_.setWindowState(maximised ? (widget_.windowState() | Qt::WindowMaximized)
                                     : (widget_.windowState() & ~Qt::WindowMaximized));
}

bool WidgetPlacement::isMinimised() const { return widget_.isMinimized(); }

// A window with equal minimum and maximum sizes counts as fixed, so it is reported as not
// resizable.
bool WidgetPlacement::isResizable() const { return widget_.minimumSize() != widget_.maximumSize(); }

PlacedWindow::Rect WidgetPlacement::normalGeometry() const {
    // While the window is maximised or minimised, geometry() is the shown frame, so
    // normalGeometry() is taken instead: the size the window returns to.
    const QRect r = widget_.isMaximized() || widget_.isMinimized() ? widget_.normalGeometry()
                                                                   : widget_.geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void WidgetPlacement::setNormalGeometry(const Rect& rect) {
    widget_.setGeometry(rect.x, rect.y, rect.width, rect.height);
}

void restorePlacement(QWidget& widget, const char* section) {
    WidgetPlacement placement(widget);
    restoreWindowPlacement(placement, kIniFile, section);
}

void savePlacement(QWidget& widget, const char* section) {
    // The placement of a real desktop stays for the next real start.
    if (unattendedAnswerer()) return;
    WidgetPlacement placement(widget);
    saveWindowPlacement(placement, kIniFile, section);
}

}  // namespace chronoly
