/*
 * Holds the task editing that the task windows share. The constructor connects the pages' signals
 * either to the rules, which run at once, or to awaited actions that run() starts only while no
 * other action is under way. showTask() writes task_ into the pages and then reapplies the three
 * rules, and takeFields() reads the pages back into task_. confirm() and cancel() set busy_
 * themselves, show any date-check messages, and hand task_ to save_. When a save fails, the task
 * is shown again and saveFailed is emitted.
 */
#include "app/desktop/schedule/task_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "app/desktop/script/scripting_list_window.h"
#include "app/desktop/widgets/calendar_window.h"
#include "app/desktop/widgets/widget_placement.h"
#include "schedule/program_choice.h"
#include "store/layout/tables.h"
#include "store/records/integrity.h"

namespace chronoly {

namespace {

// A file dialog over `window`, window-modal and awaited: the chosen file,
// or an empty text when the user cancelled.
QCoro::Task<QString> chooseFile(QWidget* window, QString title, QStringList filters,
                                QString start) {
    // Held by a QPointer because the window, and the dialog with it, can be deleted while the
    // coroutine waits; the check after the await then leaves the dialog alone.
    QPointer<QFileDialog> dialog = new QFileDialog(window, title);
    dialog->setObjectName("fileDialog");
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters(filters);
    // With no start the dialog opens in its default directory; otherwise it opens in the start
    // file's folder with that file selected.
    if (!start.isEmpty()) {
        dialog->setDirectory(QFileInfo(start).absolutePath());
        dialog->selectFile(start);
    }
    // open() shows the dialog window-modal and returns at once; the finished signal carries the
    // result code that the await returns.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QString chosen;
    if (dialog) {
        // An accepted dialog that has no selection still gives the empty text, which callers treat
        // like a cancel.
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            chosen = dialog->selectedFiles().front();
        }
        // deleteLater rather than delete, because the coroutine resumes from the dialog's own
        // finished signal while the dialog is still emitting it.
        dialog->deleteLater();
    }
    co_return chosen;
}

// Extensions match in any letter case.
QStringList programFilters() {
    return {"All Files (*)", "EXEs (*.[Ee][Xx][Ee])", "COMs (*.[Cc][Oo][Mm])",
            "BATs (*.[Bb][Aa][Tt])", "Shortcuts (*.[Ll][Nn][Kk] *.desktop)"};
}

}  // namespace

// save_ reads parts_.store and task_'s Id. Both are members declared before it, so they are
// already moved in; if the members were reordered in the header, save_ would read moved-from
// values.
TaskEditor::TaskEditor(QWidget& window, TaskWindowParts parts, FormRequest request, Record task,
                       TaskPages pages)
    : QObject(&window),
      window_(window),
      parts_(std::move(parts)),
      request_(request),
      task_(std::move(task)),
      pages_(pages),
      save_(parts_.store,
            scheduleFormKind(parts_.store, static_cast<std::int32_t>(task_.number(sch::Id))),
            request, task_),
      prompter_(&window) {
    // A window may leave any page out, so each page's signals are connected only when that page
    // exists.
    if (pages_.type) {
        connect(pages_.type, &TaskTypeChoice::chosen, this, [this] {
            // The choice goes into task_ first, because applyTaskType reads the type from the
            // record and not from the buttons.
            pages_.type->take(task_);
            applyTaskTypeRule();
        });
    }
    if (pages_.when) {
        connect(pages_.when, &WhenFields::scheduleTypeChosen, this, [this] {
            // Only the schedule fields are taken here, so that the rule sees the newly chosen
            // ScheduleType without the stricter checks of a full take.
            pages_.when->takeSchedule(task_);
            applyScheduleTypeRule();
        });
        // These are coroutines started through run(), so a second click while a check or the
        // calendar is still awaited is dropped.
        connect(pages_.when, &WhenFields::nextDateAccepted, this,
                [this] { run(nextDateAccepted()); });
        connect(pages_.when, &WhenFields::warningDateAccepted, this,
                [this] { run(warningDateAccepted()); });
        connect(pages_.when, &WhenFields::pickNextDate, this, [this] { run(pickDate(false)); });
        connect(pages_.when, &WhenFields::pickWarningDate, this, [this] { run(pickDate(true)); });
    }
    if (pages_.command) {
        connect(pages_.command, &CommandFields::browse, this, [this] { run(browseProgram()); });
        connect(pages_.command, &CommandFields::scripting, this, [this] { run(openScripting()); });
    }
    if (pages_.advanced) {
        connect(pages_.advanced, &AdvancedFields::alarmToggled, this, [this] {
            // The flag is set straight from the box, so the enable rule sees the new state without
            // taking the other fields.
            task_.setFlag(sch::Alarm, pages_.advanced->alarmOn());
            applyAlarmRule();
        });
        connect(pages_.advanced, &AdvancedFields::browse, this, [this] { run(browseWav()); });
        connect(pages_.advanced, &AdvancedFields::play, this, [this] { run(play()); });
    }
}

void TaskEditor::run(Task<void> action) {
    // busy_ blocks a new action until the current one ends. confirm() and cancel() set it too, so
    // a button clicked during a save does nothing.
    if (busy_) return;
    busy_ = true;
    const QPointer<QObject> self(this);
    // The completion resets busy_ only if the editor still exists, for example when the window
    // closed under an open dialog.
    startDetached(std::move(action), [this, self] {
        if (self) busy_ = false;
    });
}

void TaskEditor::showTask() {
    if (pages_.type) pages_.type->show(task_);
    if (pages_.category) pages_.category->show(task_);
    if (pages_.command) pages_.command->show(task_);
    if (pages_.message) pages_.message->show(task_);
    if (pages_.when) pages_.when->show(task_);
    if (pages_.advanced) pages_.advanced->show(task_);
    // The rules run after every page is shown because they read task_ and adjust those pages. The
    // task-type rule runs last because it may change the Time and write it into the when page.
    applyAlarmRule();
    applyScheduleTypeRule();
    applyTaskTypeRule();
}

void TaskEditor::applyTaskTypeRule() {
    // Kept so the time entry is rewritten only when applyTaskType changed the Time. Otherwise a
    // time typed but not yet taken would be overwritten just by clicking another task type.
    const TimeValue before = static_cast<TimeValue>(task_.number(sch::Time));
    const std::optional<TaskTypeView> view = applyTaskType(task_);
    // With no view, nothing on the pages changes and taskTypeShown is not emitted.
    if (!view) return;
    if (pages_.when) {
        if (task_.number(sch::Time) != before) pages_.when->setNextTime(task_.number(sch::Time));
        pages_.when->setTimeShown(view->time);
    }
    if (pages_.command) pages_.command->setCommandShown(view->command);
    emit taskTypeShown(*view);
}

void TaskEditor::applyScheduleTypeRule() {
    if (pages_.when) pages_.when->setScheduleView(scheduleTypeView(task_.text(sch::ScheduleType)));
}

void TaskEditor::applyAlarmRule() {
    if (pages_.advanced) pages_.advanced->setAlarmEnabled(alarmControlsEnabled(task_));
}

Task<bool> TaskEditor::fillCategories() {
    // When the names cannot be read the list keeps its items and false is returned; chooseCategory
    // decides the names and which one is selected.
    std::optional<std::vector<std::string>> names = co_await readCategoryNames(parts_.store);
    if (!names) co_return false;
    const CategoryChoice choice = chooseCategory(std::move(*names), task_);
    if (pages_.category) pages_.category->setCategories(choice);
    co_return true;
}

bool TaskEditor::takeFields() {
    // Type, category, command and advanced always succeed. Message and when can refuse, and the
    // first refusal stops the take: fields before it are already in task_, fields after it are
    // not.
    if (pages_.type) pages_.type->take(task_);
    if (pages_.category) pages_.category->take(task_);
    if (pages_.command) pages_.command->take(task_);
    if (pages_.message && !pages_.message->take(task_)) return false;
    if (pages_.when && !pages_.when->take(task_)) return false;
    if (pages_.advanced) pages_.advanced->take(task_);
    return true;
}

Task<void> TaskEditor::say(std::optional<Message> message) {
    if (!message) co_return;
    const Message shown = *message;
    co_await prompter_.ask(shown);
}

Task<void> TaskEditor::nextDateAccepted() {
    // The schedule is taken leniently first, so the check sees what the user has entered so far.
    pages_.when->takeSchedule(task_);
    const std::optional<Message> mismatch =
        acceptNextDate(task_, readAdvanceWarningSettings(kIniFile));
    // The check may move or clear the advance warning, so both warning entries are rewritten
    // before any message is shown over them.
    pages_.when->setWarning(task_.number(sch::AdvanceWarnDate), task_.number(sch::AdvanceWarnTime));
    co_await say(mismatch);
}

Task<void> TaskEditor::warningDateAccepted() {
    pages_.when->takeSchedule(task_);
    const std::optional<Message> cleared = acceptAdvanceWarningDate(task_);
    pages_.when->setWarning(task_.number(sch::AdvanceWarnDate), task_.number(sch::AdvanceWarnTime));
    co_await say(cleared);
}

Task<void> TaskEditor::pickDate(bool warning) {
    // Taken first so that the calendar's FitTask mode works on the schedule as it is now on
    // screen.
    pages_.when->takeSchedule(task_);
    const int field = warning ? sch::AdvanceWarnDate : sch::Date;
    const CalendarMode mode = warning ? CalendarMode::None : CalendarMode::FitTask;
    // A copy in the coroutine frame, so the calendar reads a record that stays as it was when it
    // opened while task_ remains editable.
    const Record shown = task_;
    const DayCount picked = co_await calendar(&window_, static_cast<DayCount>(task_.number(field)),
                                              "Select Date", mode, &shown, parts_.clock);
    // The picked day goes into task_ and into the matching entry; the time entries keep their
    // values.
    task_.setNumber(field, picked);
    if (warning) {
        pages_.when->setWarning(picked, task_.number(sch::AdvanceWarnTime));
    } else {
        pages_.when->setNextDate(picked);
    }
}

Task<void> TaskEditor::browseProgram() {
    const QString command = pages_.command->command()->text();
    // Named before the await: GCC 12 mishandles literals built inside one.
    const QString title = QStringLiteral("Choose a Program to Start");
    const QStringList filters = programFilters();
    // A command without a '/' is treated as a bare name and starts the dialog in its default
    // directory. For example, "/usr/bin/top -d 5" is passed whole as the start, and its folder
    // "/usr/bin" is opened.
    const QString start = command.contains('/') ? command : QString();
    const QString chosen = co_await chooseFile(&window_, title, filters, start);
    // A cancelled dialog leaves the command and Start in fields untouched.
    if (chosen.isEmpty()) co_return;
    const QFileInfo file(chosen);
    // chooseProgram gets the chosen path, whether it is a regular executable file, and the current
    // Start in text; the command and path it returns are written back together.
    const ProgramChoice choice =
        chooseProgram(chosen.toStdString(), file.isFile() && file.isExecutable(),
                      pages_.command->path()->text().toStdString());
    pages_.command->setCommand(choice.command, choice.path);
}

Task<void> TaskEditor::browseWav() {
    const QString title = QStringLiteral("Select WAV File for Alarm");
    const QStringList filters{QStringLiteral("WAV Files (*.[Ww][Aa][Vv])")};
    const QString start = pages_.advanced->alarmFile()->text();
    const QString chosen = co_await chooseFile(&window_, title, filters, start);
    if (!chosen.isEmpty()) pages_.advanced->setAlarmFile(chosen.toStdString());
}

Task<void> TaskEditor::play() {
    // When alarmFileToPlay gives an empty name, the user is sent to the file dialog instead of
    // hearing anything.
    const std::string file = alarmFileToPlay(pages_.advanced->alarmFile()->text().toStdString());
    QPushButton* browse = pages_.advanced->browseButton();
    if (file.empty()) {
        browse->setFocus(Qt::OtherFocusReason);
        co_await browseWav();
        co_return;
    }
    const QFileInfo wav(QString::fromStdString(file));
    // A missing or unreadable file is not played; only the focus moves to Browse.
    if (!wav.isFile() || !wav.isReadable()) {
        // Nothing to play: the user picks another file.
        browse->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    parts_.sound.play(file);
}

Task<void> TaskEditor::openScripting() {
    // Set before the await, so a cancel that arrives while the script window is still open already
    // knows the task may have steps.
    scriptingOpened_ = true;
    co_await runAddScripting(&window_, parts_.store,
                             static_cast<std::int32_t>(task_.number(sch::Id)), parts_.viewKeyList);
}

Task<FormOutcome> TaskEditor::confirm() {
    // Set directly rather than through run(), because the dialog awaits confirm() itself; every
    // return path below resets busy_.
    busy_ = true;
    // A delete takes no fields and runs no date checks, so the task goes to the save exactly as it
    // was read.
    if (request_ != FormRequest::Delete) {
        if (!takeFields()) {
            busy_ = false;
            // A refused field keeps the window open with nothing saved.
            co_return FormOutcome{false, FormResponse::Cancelled};
        }
        if (pages_.when) {
            const std::optional<Message> mismatch =
                acceptNextDate(task_, readAdvanceWarningSettings(kIniFile));
            co_await say(mismatch);
            // The warning check runs after the next-date check, on whatever warning that check may
            // have set, and each message is awaited in turn.
            const std::optional<Message> cleared = acceptAdvanceWarningDate(task_);
            co_await say(cleared);
            pages_.when->setWarning(task_.number(sch::AdvanceWarnDate),
                                    task_.number(sch::AdvanceWarnTime));
        }
    }
    const FormOutcome outcome = co_await save_.confirm(task_);
    busy_ = false;
    if (!outcome.close) {
        // After a change made elsewhere the task holds that version now.
        showTask();
        emit saveFailed();
    }
    co_return outcome;
}

Task<FormOutcome> TaskEditor::cancel() {
    busy_ = true;
    if (request_ == FormRequest::Insert && scriptingOpened_) {
        // Steps added to the new task's script go with its placeholder;
        // left behind, they would belong to the next task that takes the ID.
        co_await removeScheduleRecord(parts_.store, task_);
        busy_ = false;
        co_return FormOutcome{true, FormResponse::Cancelled};
    }
    // Every other case goes to save_, whose outcome says whether the window closes.
    const FormOutcome outcome = co_await save_.cancel(task_);
    busy_ = false;
    co_return outcome;
}

}  // namespace chronoly
