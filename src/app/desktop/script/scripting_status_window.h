#pragma once
// SystemInfo, "Scripting Status": the script steps waiting in the queue and
// the windows the last Set Focus or Wait step found, refreshed on a timer
// of its own. It only reads: it never asks the window system for a new
// list, and closing it changes nothing in the script player.
//
// Not modal; the frame opens it and keeps a QPointer (it deletes itself
// when closed):
//
//   auto* status = new SystemInfo(executor.queue(), [&executor] { return executor.windowList(); });
//   status->open();

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/window_system.h"
#include "script/script_queue.h"

class QLabel;
class QTimer;
class QTreeWidget;

namespace chronoly {

inline constexpr const char* kSystemInfoSection = "SystemInfo";

class SystemInfo final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMilliseconds = 500;

    // REQUIRES: `queue` outlives the window; `lastWindowList` may be called
    // on any tick while the window is open.
    SystemInfo(const ScriptQueue& queue, std::function<std::vector<DesktopWindow>()> lastWindowList,
               QWidget* parent = nullptr);

    // Shows the window where it was last closed, in front.
    void open();
    // One timer tick: the counts, and the lists where they changed.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const ScriptQueue& queue_;
    std::function<std::vector<DesktopWindow>()> lastWindowList_;
    QTreeWidget* windows_;
    QTreeWidget* scripts_;
    QLabel* windowCount_;
    QLabel* scriptCount_;
    QTimer* timer_;
    // What the lists show, so that an unchanged queue keeps the user's
    // selection and scroll position.
    std::vector<QStringList> shownWindows_;
    std::vector<QStringList> shownScripts_;
};

}  // namespace chronoly
