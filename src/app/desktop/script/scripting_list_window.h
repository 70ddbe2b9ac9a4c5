#pragma once
// The script of one task (AddScripting): its steps in playing order, with
// commands to add, change and delete a step through the step form and to
// move the highlighted step up or down. The list is read again after every
// command, so it always shows what the table holds.
//
// Opened window-modal over the schedule form and awaited.

#include <QCoroTask>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/task.h"
#include "script/script_steps.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QMenu;
class QTreeWidget;

namespace chronoly {

inline constexpr const char* kAddScriptingSection = "AddScripting";

// Shows the steps of task `taskId` until the user closes the window. The
// Scripting table is held open meanwhile. `viewKeyList` is handed to the
// step form, whose "View List of Abbreviations" opens the key list with it.
// REQUIRES: `store` outlives the call.
QCoro::Task<void> runAddScripting(QWidget* parent, RecordStore& store, std::int32_t taskId,
                                  std::function<void(QWidget*)> viewKeyList);

class ScriptingListWindow final : public QDialog {
    Q_OBJECT
public:
    ScriptingListWindow(QWidget* parent, RecordStore& store, std::int32_t taskId,
                        std::function<void(QWidget*)> viewKeyList);

    // Fills the list for the first time; a table that cannot be read closes
    // the window.
    void start();

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One command at a time.
    void run(Task<void> command);
    Task<void> reload(std::string highlight);
    Task<void> edit(FormRequest request);
    Task<void> move(MoveDirection direction);
    // Where the highlighted step is stored; empty when nothing is.
    std::string highlighted() const;
    void showPopup(const QPoint& at);

    RecordStore& store_;
    const std::int32_t taskId_;
    std::function<void(QWidget*)> viewKeyList_;
    QTreeWidget* list_ = nullptr;
    bool busy_ = false;
    // The list could not be read: the window closes once the command ends.
    bool closing_ = false;
};

}  // namespace chronoly
