/*
 * Edits one script step. Radio choices on the left pick an action, and each action shows its own
 * tab of entries. A choice's button id is its index in kActions, which maps it to the stored
 * action text and to a tab index. showRecord copies the record into the controls, and takeControls
 * validates the controls and copies them back. OK saves through confirm. Any other way of closing
 * goes through done to cancel. busy_ blocks reentry and closing while a save or a message is
 * awaited. runUpdateScripting deletes without a form, primes a new step for inserts, and otherwise
 * opens the form and awaits it.
 */
#include "app/desktop/script/script_step_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoroSignal>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string_view>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/widgets/number_entry.h"
#include "app/desktop/widgets/record_text.h"
#include "app/desktop/widgets/widget_placement.h"
#include "script/script_steps.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// Maximum length of every text entry on the pages.
constexpr int kTextWidth = 80;

// One radio choice: its stored action text, the tab that shows its entries, and its object name.
struct ActionChoice {
    const char* label;
    std::string_view value;
    StepPage page;
    const char* name;
};

// In the order the choices are shown.
constexpr ActionChoice kActions[] = {
    {"Send &Keystrokes", step_action::kSendKeystrokes, StepPage::Keystrokes,
     "sendKeystrokesChoice"},
    {"&DDE (Dynamic Data Exchange)", step_action::kDde, StepPage::Dde, "ddeChoice"},
    {"Set &Focus", step_action::kSetFocus, StepPage::Focus, "setFocusChoice"},
    {"&Wait", step_action::kWait, StepPage::Wait, "waitChoice"},
    {"Close Program", step_action::kCloseProgram, StepPage::Close, "closeProgramChoice"},
};

// Shown under both window-title entries, on the Wait page and the Focus page.
constexpr const char* kWindowTitleRule =
    "Give the window either by its exact title or by the first few characters that "
    "set its title apart, followed by an asterisk, for example \"Connect To*\".";

// Entries are made without a parent; the page that shows them adopts them.
QLineEdit* textEntry(const char* name) {
    auto* entry = new QLineEdit;
    entry->setObjectName(name);
    entry->setMaxLength(kTextWidth);
    return entry;
}

QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A page of labelled entries with its notes below them.
QWidget* page(const char* name, std::initializer_list<std::pair<const char*, QWidget*>> entries,
              std::initializer_list<const char*> notes, QWidget* extra = nullptr) {
    // Each entry and the extra widget are reparented to the page, so they are deleted with it.
    // Each caption's buddy is its entry, so the caption's & shortcut focuses that entry.
    auto* widget = new QWidget;
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    for (const auto& [label, entry] : entries) {
        auto* caption = new QLabel(label, widget);
        caption->setBuddy(entry);
        entry->setParent(widget);
        layout->addWidget(caption);
        layout->addWidget(entry);
    }
    if (extra) {
        extra->setParent(widget);
        auto* row = new QHBoxLayout;
        row->addWidget(extra);
        row->addStretch();
        layout->addLayout(row);
    }
    for (const char* text : notes) layout->addWidget(note(text, widget));
    layout->addStretch();
    return widget;
}

}  // namespace

// The form kind comes from the store, and the request picks the window title.
ScriptStepForm::ScriptStepForm(QWidget* parent, RecordStore& store, FormRequest request,
                               Record step, std::function<void(QWidget*)> viewKeyList)
    : RecordForm(parent, store, scriptingFormKind(store), request, step, kUpdateScriptingSection),
      viewKeyList_(std::move(viewKeyList)) {
    setObjectName("updateScripting");
    setWindowTitle(request == FormRequest::Insert ? "Adding Scripting" : "Changing Scripting");

    auto* choices = new QGroupBox("&Action", this);
    choices->setObjectName("actionChoices");
    auto* choiceLayout = new QVBoxLayout(choices);
    actions_ = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i) {
        auto* choice = new QRadioButton(kActions[i].label, choices);
        choice->setObjectName(kActions[i].name);
        actions_->addButton(choice, i);
        choiceLayout->addWidget(choice);
    }
    choiceLayout->addStretch();

    keystrokes_ = textEntry("keystrokes");
    auto* viewKeys = new QPushButton("View List of Abbreviations");
    viewKeys->setObjectName("viewKeyListButton");
    viewKeys->setAutoDefault(false);
    // Takes a whole number from 0 to 99999.
    seconds_ = new NumberEntry("@n5");
    seconds_->setObjectName("secondsToWait");
    seconds_->setRange(0, 99999);
    seconds_->setFixedWidth(80);
    waitForWindow_ = textEntry("waitForWindow");
    focusOnWindow_ = textEntry("focusOnWindow");
    ddeName_ = textEntry("ddeApplicationName");
    ddeTopic_ = textEntry("ddeApplicationTopic");
    ddeCommand_ = textEntry("ddeCommand");

    pages_ = new QTabWidget(this);
    pages_->setObjectName("actionPages");
    // Added in StepPage order.
    pages_->addTab(
        page("keystrokesPage", {{"&Keystrokes:", keystrokes_}},
             {"The keystrokes go to the application that has the focus when this step runs: "
              "normally the program the task has just started, or a window that an earlier "
              "step gave the focus to.",
              "Write a special key as its name in square brackets; for example, \"[AltB]\" "
              "presses Alt+B."},
             viewKeys),
        "Keystrokes");
    // Tab index equals the StepPage value. showActionPage and takeControls rely on this order.
    pages_->addTab(page("waitPage",
                        {{"&Seconds To Wait Before Next Script Item Executes:", seconds_},
                         {"Wait For Window:", waitForWindow_}},
                        {kWindowTitleRule, "Leave blank whichever does not apply."}),
                   "Wait");
    pages_->addTab(page("focusPage", {{"Foc&us On Window:", focusOnWindow_}}, {kWindowTitleRule}),
                   "Focus");
    pages_->addTab(page("ddePage",
                        {{"DDE &Application Name:", ddeName_},
                         {"DDE A&pplication Topic:", ddeTopic_},
                         {"DDE &Command:", ddeCommand_}},
                        {"The application must already be running when this step runs."}),
                   "DDE");
    pages_->addTab(page("closePage", {},
                        {"This step closes the window that has the focus at the moment it runs.",
                         "Use with caution."}),
                   "Close");

    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setAutoDefault(false);

    auto* body = new QHBoxLayout;
    body->addWidget(choices);
    body->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    // idToggled fires both for the button that is unchecked and for the one that is checked; only
    // the checked one switches the tab.
    connect(actions_, &QButtonGroup::idToggled, this, [this](int action, bool checked) {
        if (checked) showActionPage(action);
    });
    // Ignored while no callback was given or while a save or a message is under way.
    connect(viewKeys, &QPushButton::clicked, this, [this] {
        if (viewKeyList_ && !busy_) viewKeyList_(this);
    });
    // takeControls can refuse (the seconds entry failed), which leaves the form open. Otherwise
    // the save runs detached.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (busy_ || !takeControls()) return;
        startDetached(confirm());
    });
    // reject reaches done, which takes the cancel path unless the form is already settled.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the connections, so checking the stored action also switches to its tab.
    showRecord();
}

// An unknown action text clears any checked choice. Exclusivity is briefly turned off because an
// exclusive group will not uncheck its checked button. With no choice checked, the current tab is
// left as it is.
void ScriptStepForm::showRecord() {
    const std::string action = record_.text(scr::Action);
    QAbstractButton* chosen = nullptr;
    for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i) {
        if (action == kActions[i].value) chosen = actions_->button(i);
    }
    if (chosen) {
        chosen->setChecked(true);
    } else if (QAbstractButton* checked = actions_->checkedButton()) {
        // An action the form does not know: no choice is shown.
        actions_->setExclusive(false);
        checked->setChecked(false);
        actions_->setExclusive(true);
    }
    const int shown = actions_->checkedId();
    if (shown >= 0) showActionPage(shown);
    showText(keystrokes_, record_, scr::Keystrokes);
    seconds_->setNumber(record_.number(scr::SecondsToWait));
    showText(waitForWindow_, record_, scr::WaitForWindow);
    showText(focusOnWindow_, record_, scr::FocusOnWindow);
    showText(ddeName_, record_, scr::DdeApplicationName);
    showText(ddeTopic_, record_, scr::DdeApplicationTopic);
    showText(ddeCommand_, record_, scr::DdeCommand);
}

// A seconds entry that gives no number makes the form beep, switch to the Wait tab, focus that
// entry and return false, leaving the record untouched. The action is written only when a choice
// is checked and its text differs from the stored one, so an unknown stored action survives.
bool ScriptStepForm::takeControls() {
    const std::optional<long long> seconds = seconds_->number();
    if (!seconds) {
        QApplication::beep();
        pages_->setCurrentIndex(static_cast<int>(StepPage::Wait));
        seconds_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int action = actions_->checkedId();
    if (action >= 0 && record_.text(scr::Action) != kActions[action].value) {
        record_.setText(scr::Action, kActions[action].value);
    }
    record_.setNumber(scr::SecondsToWait, *seconds);
    takeText(keystrokes_, record_, scr::Keystrokes);
    takeText(waitForWindow_, record_, scr::WaitForWindow);
    takeText(focusOnWindow_, record_, scr::FocusOnWindow);
    takeText(ddeName_, record_, scr::DdeApplicationName);
    takeText(ddeTopic_, record_, scr::DdeApplicationTopic);
    takeText(ddeCommand_, record_, scr::DdeCommand);
    return true;
}

// `action` is an index into kActions, which is the same as a button id in actions_.
void ScriptStepForm::showActionPage(int action) {
    pages_->setCurrentIndex(static_cast<int>(kActions[action].page));
}

// runUpdateScripting reads the Id field as the task's number. When it is 0, an internal error is
// shown, with busy_ set so the form cannot close under the message.
Task<void> ScriptStepForm::checkTask() {
    if (record_.number(scr::Id) != 0) co_return;
    busy_ = true;
    Message message;
    message.caption = "Internal Error";
    message.text = "Unable to attach script to scheduled item.";
    co_await store_.prompter().ask(message);
    busy_ = false;
}

// settled_ follows whether the save closed the form, so the done that closing triggers finishes
// instead of cancelling.
Task<void> ScriptStepForm::confirm() {
    const bool closed = co_await save();
    settled_ = closed;
    // After a change made elsewhere the record holds that version now.
    if (!closed) showRecord();
}

// The cancel protocol's response becomes the form's response before finishing with the original
// result.
Task<void> ScriptStepForm::cancel(int result) {
    busy_ = true;
    const FormOutcome outcome = co_await save_.cancel(record_);
    busy_ = false;
    response_ = outcome.response;
    settled_ = true;
    finish(result);
}

// An unsettled close starts the cancel path and returns. The cancel path calls finish itself once
// the store answers.
void ScriptStepForm::done(int result) {
    // A save or a message over the form answers first.
    if (busy_) return;
    if (!settled_) {
        // Closing in any way but OK cancels.
        startDetached(cancel(result));
        return;
    }
    finish(result);
}

QCoro::Task<RecordFormResult> runUpdateScripting(QWidget* parent, RecordStore& store,
                                                 FormRequest request, Record step,
                                                 std::function<void(QWidget*)> viewKeyList) {
    if (request == FormRequest::Delete) {
        // Deleting shows no form and returns the delete's result directly.
        co_return co_await deleteWithoutForm(store, scriptingFormKind(store), std::move(step));
    }
    if (request == FormRequest::Insert) {
        const auto taskId = static_cast<std::int32_t>(step.number(scr::Id));
        // When no new step can be primed, the result is empty and no form opens.
        std::optional<Record> primed = co_await primeNewStep(store, taskId);
        if (!primed) co_return RecordFormResult{};
        step = std::move(*primed);
    }
    auto* window =
        new ScriptStepForm(parent, store, request, std::move(step), std::move(viewKeyList));
    openForm(*window);
    // Awaited after the form opens, so the error message appears over it. The function then waits
    // for the form to close.
    co_await window->checkTask();
    co_return co_await formClosed(window);
}

}  // namespace chronoly
