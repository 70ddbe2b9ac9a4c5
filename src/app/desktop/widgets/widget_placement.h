#pragma once
// Window placement for Qt windows: restore right after a window opens,
// save while it is still open when it closes.

#include <QWidget>

#include "runtime/window_placement.h"

namespace chronoly {

inline constexpr const char* kIniFile = "RX40.INI";

class WidgetPlacement final : public PlacedWindow {
public:
    explicit WidgetPlacement(QWidget& widget) : widget_(widget) {}
    bool isMaximised() const override;
    void setMaximised(bool maximised) override;
    bool isMinimised() const override;
    bool isResizable() const override;
    Rect normalGeometry() const override;
    void setNormalGeometry(const Rect& rect) override;

private:
    QWidget& widget_;
};

void restorePlacement(QWidget& widget, const char* section);
// Nothing is saved in an unattended run (unattended_run.h).
void savePlacement(QWidget& widget, const char* section);

}  // namespace chronoly
