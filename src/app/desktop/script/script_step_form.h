#pragma once
// The form for one script step (UpdateScripting): the step's action and,
// on one tab page per action, the fields that action uses. It saves through
// the record forms' common protocol, so a new step reserved before the form
// opened is written back on OK and deleted again on Cancel.
//
// Opened window-modal over the step list and awaited.

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <string>

#include "app/desktop/widgets/record_form.h"
#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QButtonGroup;
class QLineEdit;
class QTabWidget;

namespace chronoly {

class NumberEntry;

inline constexpr const char* kUpdateScriptingSection = "UpdateScripting";

// The form's tab pages, in their order.
enum class StepPage { Keystrokes, Wait, Focus, Dde, Close };

// Runs the form for `request`:
//   Insert: `step` names the task in SCR:ID; a new step is reserved at the
//           end of its script before the form opens (nothing opens when
//           that fails);
//   Change: `step` is the step as read from the table;
//   Delete: no form; the user confirms and the step is deleted.
// `viewKeyList` opens the list of key names over the form.
// REQUIRES: the Scripting table is open (the step list holds it), and
// `store` outlives the call.
QCoro::Task<RecordFormResult> runUpdateScripting(QWidget* parent, RecordStore& store,
                                                 FormRequest request, Record step,
                                                 std::function<void(QWidget*)> viewKeyList);

class ScriptStepForm final : public RecordForm {
    Q_OBJECT
public:
    ScriptStepForm(QWidget* parent, RecordStore& store, FormRequest request, Record step,
                   std::function<void(QWidget*)> viewKeyList);

    // Tells the user when the step belongs to no task; the form stays usable.
    Task<void> checkTask();

public slots:
    // Closing in any way but OK cancels, which takes back a new step.
    void done(int result) override;

private:
    void showRecord();
    // Copies the controls into the record; false when the seconds do not
    // fit, and the entry then has the focus.
    bool takeControls();
    void showActionPage(int action);
    Task<void> confirm();
    Task<void> cancel(int result);

    std::function<void(QWidget*)> viewKeyList_;

    QButtonGroup* actions_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QLineEdit* keystrokes_ = nullptr;
    NumberEntry* seconds_ = nullptr;
    QLineEdit* waitForWindow_ = nullptr;
    QLineEdit* focusOnWindow_ = nullptr;
    QLineEdit* ddeName_ = nullptr;
    QLineEdit* ddeTopic_ = nullptr;
    QLineEdit* ddeCommand_ = nullptr;

    // The form's outcome is settled; the next done() closes it.
    bool settled_ = false;
};

}  // namespace chronoly
