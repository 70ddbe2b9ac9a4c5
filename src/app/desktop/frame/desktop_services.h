#pragma once
// The desktop around the scheduler, in Qt: the frame as the engine sees it
// (caption, tray, restore), the alarm sound, and the start of task
// programs; the tray icon with its menu; the program's icon.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

#include "app/desktop/frame/tray_dock.h"
#include "engine/scheduler_services.h"

class QMenu;
class QWidget;

namespace chronoly {

// Texts of records and settings to the screen: UTF-8 where valid, else
// Latin-1, byte for byte.
QString displayText(const std::string& text);

// The folder of the data shipped with the program (share/chronoly beside
// its bin folder).
std::string shippedData();

// Chronoly's icon (data/chronoly.svg): its window and tray icon.
QIcon chronolyIcon();

// The frame as the scheduler sees it.
class FrameServices final : public SchedulerFrame {
public:
    FrameServices(QWidget& window, TrayDock& dock) : window_(window), dock_(dock) {}
    // Minimised, or hidden behind its tray icon.
    bool isMinimised() const override;
    void restoreFromTray() override;
    void setCaption(const std::string& caption) override;
    void setTrayTip(const std::string& tip) override;

private:
    QWidget& window_;
    TrayDock& dock_;
};

// The tray icon and the frame's window, as the tray dock drives them. The
// icon's menu is "&Restore|-|&Close"; a click or double click restores.
class SystemTrayPort final : public TrayPort {
public:
    SystemTrayPort(QWidget& window, std::function<void()> restore, std::function<void()> close);
    ~SystemTrayPort() override;

    bool addIcon(const std::string& tip) override;
    bool removeIcon() override;
    void setIconTip(const std::string& tip) override;
    std::string caption() const override;
    bool windowMinimised() const override;
    bool windowVisible() const override;
    void leaveMinimised() override;
    void hideWindow() override;
    void showWindowNormal() override;
    void bringToFront() override;

    QSystemTrayIcon& icon() { return *icon_; }
    QMenu& menu() { return *menu_; }

private:
    QWidget& window_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// Plays WAV files with QSoundEffect, each on its own until it ends. A file
// that is missing or cannot be played, or a machine without an audio
// device, plays nothing and says nothing.
class QtSoundPlayer final : public SoundPlayer {
public:
    void play(const std::string& file) override;
    // Sounds loading or playing now.
    int playing() const;

private:
    QObject owner_;
};

}  // namespace chronoly
