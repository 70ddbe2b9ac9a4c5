/*
 * Builds the groups of controls that the task windows are made of, and moves values between them
 * and a Schedule record. Each group's show() writes the record's fields into its controls, and
 * take() reads them back. MessageFields and WhenFields can refuse a value in take(), beeping and
 * keeping the focus there. fieldControls() pairs each field with a label and the widgets that make
 * it up, and the set... methods let the editor fill, hide or enable controls as its rules decide.
 * User clicks leave a group only through that group's own signals.
 */
#include "app/desktop/schedule/task_pages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/widgets/date_time_entry.h"
#include "app/desktop/widgets/number_entry.h"
#include "app/desktop/widgets/record_text.h"
#include "runtime/picture.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// The date and time entries and the last-run displays share these pictures, so they all show the
// same format.
constexpr const char* kDatePicture = "@d3";
constexpr const char* kTimePicture = "@t3";

QLineEdit* textEntry(const char* name, int width, const char* tip, QWidget* parent) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(name);
    // The length caps what can be typed, for example 40 characters for the description.
    entry->setMaxLength(width);
    if (tip) entry->setToolTip(tip);
    return entry;
}

QLabel* buddyLabel(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton* pushButton(const char* text, const char* name, const char* tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Not auto-default, so pressing Return in a field goes to the window's default button rather
    // than to Browse or "...".
    b->setAutoDefault(false);
    if (tip) b->setToolTip(tip);
    return b;
}

QCheckBox* check(const char* text, const char* name, const char* tip, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    if (tip) box->setToolTip(tip);
    return box;
}

// Radio buttons for stored texts, numbered in the order of `texts`.
template <std::size_t N>
QButtonGroup* choiceGroup(const std::string_view (&texts)[N], int count, QWidget* box,
                          QBoxLayout* layout, const char* namePrefix) {
    // Only the first `count` texts get buttons, so a caller can offer fewer than N. Each button's
    // id is its index into `texts`, and showChoice and takeChoice rely on that. Object names add
    // the index, as in "taskType0".
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < count; ++i) {
        // Built from data and size, because a string_view need not end in a null.
        const QString text = QString::fromUtf8(texts[i].data(), static_cast<int>(texts[i].size()));
        auto* choice = new QRadioButton(text, box);
        choice->setObjectName(QString(namePrefix) + QString::number(i));
        group->addButton(choice, i);
        layout->addWidget(choice);
    }
    return group;
}

// Checks the choice whose text is `value`, or none.
template <std::size_t N>
void showChoice(QButtonGroup* group, const std::string_view (&texts)[N], const std::string& value) {
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* b : group->buttons()) {
        // If two buttons matched, the last one would win; no match leaves chosen null.
        if (texts[group->id(b)] == value) chosen = b;
    }
    if (chosen) {
        chosen->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment it takes to clear it.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

template <std::size_t N>
void takeChoice(const QButtonGroup* group, const std::string_view (&texts)[N], Record& task,
                int field) {
    // With nothing checked (id -1) the field keeps its value. The text is written only when it
    // differs, so an unchanged choice leaves the record alone.
    const int id = group->checkedId();
    if (id >= 0 && task.text(field) != texts[id]) task.setText(field, texts[id]);
}

// A control that is its field's only part, named by its label or its text.
FieldControl single(int field, const QString& label, QWidget* control) {
    // The name drops '&' and ':', so "Comma&nd:" becomes "Command" and "WAV File to Play:" becomes
    // "WAV File to Play".
    return {field, false, QString(label).remove('&').remove(':'), control, {control}};
}

// An option field: its buttons are its parts.
FieldControl option(int field, const QString& name, QWidget* control, const QButtonGroup* group) {
    // The control is the widget that stands for the field, and the parts are the group's buttons
    // in the group's order.
    FieldControl f{field, false, name, control, {}};
    for (QAbstractButton* b : group->buttons()) f.parts.push_back(b);
    return f;
}

bool takeEntry(DateTimeEntry* entry, Record& task, int field) {
    // An incomplete entry refuses without writing, and takeEntry itself neither beeps nor moves
    // the focus.
    if (!entry->complete()) return false;
    task.setNumber(field, *entry->value());
    return true;
}

}  // namespace

QLabel* hintLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Word wrap lets a long hint take more lines instead of widening the window.
    label->setWordWrap(true);
    return label;
}

TaskTypeChoice::TaskTypeChoice(bool offerNone, QWidget* parent)
    : QGroupBox("Task Type", parent), choices_(nullptr) {
    setObjectName("taskTypeChoice");
    setToolTip("Type of Task to Perform");
    auto* layout = new QVBoxLayout(this);
    // With offerNone the fourth text of kTaskTypes gets a button; otherwise only the first three
    // do. A task whose type is the fourth text then shows no choice checked.
    choices_ = choiceGroup(kTaskTypes, offerNone ? 4 : 3, this, layout, "taskType");
    // idClicked fires only on user clicks, not on the setChecked in show(), so showing a task does
    // not start the task-type rule.
    connect(choices_, &QButtonGroup::idClicked, this, [this] { emit chosen(); });
}

void TaskTypeChoice::show(const Record& task) {
    showChoice(choices_, kTaskTypes, task.text(sch::TaskType));
}

void TaskTypeChoice::take(Record& task) const {
    takeChoice(choices_, kTaskTypes, task, sch::TaskType);
}

// Button 0 always exists because there are at least three choices; windows use it to place the
// focus.
QAbstractButton* TaskTypeChoice::firstChoice() const { return choices_->button(0); }

QList<FieldControl> TaskTypeChoice::fieldControls() {
    // The group box's title, "Task Type", names the field.
    return {option(sch::TaskType, title(), this, choices_)};
}

CategoryFields::CategoryFields(QWidget* parent) : QWidget(parent) {
    setObjectName("categoryFields");
    category_ = new QComboBox(this);
    category_->setObjectName("category");
    description_ = textEntry("description", 40, "Description or Title of Task", this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(buddyLabel("&Category:", category_, this), 0, 0);
    layout->addWidget(category_, 0, 1);
    layout->addWidget(buddyLabel("&Description:", description_, this), 1, 0);
    layout->addWidget(description_, 1, 1);
    layout->setColumnStretch(1, 1);
}

QList<FieldControl> CategoryFields::fieldControls() const {
    return {single(sch::Category, "Category", category_),
            single(sch::Description, "Description", description_)};
}

void CategoryFields::setCategories(const CategoryChoice& choice) {
    category_->clear();
    for (const std::string& name : choice.names) category_->addItem(displayText(name));
    // Items are replaced, not added to. A selected index of -1 leaves no category chosen.
    category_->setCurrentIndex(choice.selected);
}

void CategoryFields::show(const Record& task) {
    // findText gives -1 when the stored category is not in the list, and that clears the
    // selection.
    category_->setCurrentIndex(category_->findText(displayText(task.text(sch::Category))));
    showText(description_, task, sch::Description);
}

void CategoryFields::take(Record& task) const {
    // No selection counts as an empty text. The comparison is on the displayed form, so a category
    // shown and left alone is not rewritten.
    const QString chosen = category_->currentIndex() < 0 ? QString() : category_->currentText();
    if (chosen != displayText(task.text(sch::Category))) {
        task.setText(sch::Category, chosen.toStdString());
    }
    takeText(description_, task, sch::Description);
}

CommandFields::CommandFields(const QString& browseTip, QWidget* parent) : QWidget(parent) {
    setObjectName("commandFields");
    // The command and Start in rows sit in their own widget, so setCommandShown can hide them
    // while the Scripting row stays.
    commandControls_ = new QWidget(this);
    command_ = textEntry("command", 80, "Program to start", commandControls_);
    auto* browseButton = pushButton("&Browse", "browseProgramButton", nullptr, commandControls_);
    browseButton->setToolTip(browseTip);
    // Browse, the Scripting button and its hint form actions_, which setActionsShown hides or
    // shows together.
    actions_.push_back(browseButton);
    path_ =
        textEntry("startIn", 80, "Directory (Folder) to start the command in", commandControls_);
    auto* controls = new QGridLayout(commandControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(buddyLabel("Comma&nd:", command_, commandControls_), 0, 0);
    controls->addWidget(command_, 0, 1);
    controls->addWidget(browseButton, 0, 2);
    controls->addWidget(
        hintLabel("Enter any valid program name, along with the parameters it needs here...",
                  commandControls_),
        1, 1, 1, 2);
    controls->addWidget(buddyLabel("Start &in:", path_, commandControls_), 2, 0);
    controls->addWidget(path_, 2, 1, 1, 2);
    controls->addWidget(hintLabel("If the program must be started from a specific directory or "
                                  "folder, enter it here...",
                                  commandControls_),
                        3, 1, 1, 2);
    controls->setColumnStretch(1, 1);

    auto* scriptingButton =
        pushButton("&Scripting", "scriptingButton", "Send keystrokes, DDE commands, etc.", this);
    auto* scriptingHint = hintLabel("<- Press this to send keystrokes or DDE commands", this);
    actions_ << scriptingButton << scriptingHint;
    auto* scriptingRow = new QHBoxLayout;
    scriptingRow->addWidget(scriptingButton);
    scriptingRow->addWidget(scriptingHint, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(commandControls_);
    layout->addLayout(scriptingRow);
    layout->addStretch();
    // Both clicks are only relayed as this group's signals; the editor decides what they open.
    connect(browseButton, &QPushButton::clicked, this, &CommandFields::browse);
    connect(scriptingButton, &QPushButton::clicked, this, &CommandFields::scripting);
}

void CommandFields::show(const Record& task) {
    showText(command_, task, sch::Command);
    showText(path_, task, sch::Path);
}

void CommandFields::take(Record& task) const {
    takeText(command_, task, sch::Command);
    takeText(path_, task, sch::Path);
}

QList<FieldControl> CommandFields::fieldControls() const {
    return {single(sch::Command, "Command", command_), single(sch::Path, "Start in", path_)};
}

void CommandFields::setActionsShown(bool shown) {
    for (QWidget* w : actions_) w->setVisible(shown);
}

void CommandFields::setCommandShown(bool shown) { commandControls_->setVisible(shown); }

void CommandFields::setCommand(const std::string& command, const std::string& path) {
    command_->setText(QString::fromStdString(command));
    path_->setText(QString::fromStdString(path));
}

MessageFields::MessageFields(QWidget* parent) : QWidget(parent) {
    setObjectName("messageFields");
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("messageText");
    text_->setToolTip("Message to display");
    // With Tab changing focus, Tab leaves the message for the next control instead of inserting a
    // tab character.
    text_->setTabChangesFocus(true);
    auto* hint = hintLabel("Enter your customized message here...", this);
    hint->setBuddy(text_);
    text_->setAccessibleName("Enter your customized message here...");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(text_, 1);
}

void MessageFields::show(const Record& task) {
    text_->setPlainText(displayText(task.memo(sch::MessageMemo)));
}

QList<FieldControl> MessageFields::fieldControls() const {
    return {FieldControl{sch::MessageMemo, true, "Message", text_, {text_}}};
}

bool MessageFields::take(Record& task) {
    const QString text = text_->toPlainText();
    // An unchanged text returns true without touching the memo.
    if (text == displayText(task.memo(sch::MessageMemo))) return true;
    const std::string bytes = text.toStdString();
    // The limit is measured in UTF-8 bytes, so non-ASCII text reaches it sooner; for example, "é"
    // counts as 2.
    if (bytes.size() > kMaxLength) {
        QApplication::beep();
        text_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    task.setMemo(bytes, sch::MessageMemo);
    return true;
}

WhenFields::WhenFields(const WhenOptions& options, QWidget* parent) : QWidget(parent) {
    setObjectName("whenFields");
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Without options.scheduleType no schedule-type box is built, and every other method tests
    // scheduleTypes_ before using it.
    if (options.scheduleType) {
        auto* types = new QGroupBox("Schedule &Type", this);
        types->setObjectName("scheduleTypeChoice");
        types->setToolTip("Type of scheduling");
        auto* typeLayout = new QVBoxLayout(types);
        scheduleTypes_ = choiceGroup(kScheduleTypes, 6, types, typeLayout, "scheduleType");
        // The type box fills column 0 across three rows. The ordinals, weekdays and every boxes
        // take columns 1 to 3 beside it, and the date grid sits below in row 3.
        layout->addWidget(types, row, 0, 3, 1);
        connect(scheduleTypes_, &QButtonGroup::idClicked, this,
                [this] { emit scheduleTypeChosen(); });
    }

    ordinals_ = new QGroupBox("&Every...", this);
    ordinals_->setObjectName("everyOrdinals");
    auto* ordinalLayout = new QVBoxLayout(ordinals_);
    const char* ordinals[] = {"1st", "2nd", "3rd", "4th", "Last"};
    for (int i = 0; i < 5; ++i) {
        // Each check box is named by its own text, such as "1st" or "Sunday".
        ordinalChecks_[i] = check(ordinals[i], ordinals[i], nullptr, ordinals_);
        ordinalLayout->addWidget(ordinalChecks_[i]);
    }
    weekdays_ = new QWidget(this);
    weekdays_->setObjectName("weekdays");
    auto* weekdayLayout = new QVBoxLayout(weekdays_);
    const char* days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                          "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        weekdayChecks_[i] = check(days[i], days[i], nullptr, weekdays_);
        weekdayLayout->addWidget(weekdayChecks_[i]);
    }
    every_ = new QWidget(this);
    every_->setObjectName("everyFields");
    everyCount_ = new NumberEntry("@n6", every_);
    everyCount_->setObjectName("every");
    everyCount_->setToolTip("Repeat Task Every...");
    // Up to six digits, from 0 to 999999.
    everyCount_->setRange(0, 999999);
    auto* everyLayout = new QVBoxLayout(every_);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(buddyLabel("Every:", everyCount_, every_));
    countRow->addWidget(everyCount_);
    everyLayout->addLayout(countRow);
    everyTypes_ = choiceGroup(kEveryTypes, 6, every_, everyLayout, "everyType");
    layout->addWidget(ordinals_, row, 1, 3, 1);
    layout->addWidget(weekdays_, row, 2, 3, 1);
    layout->addWidget(every_, row, 3, 3, 1);
    row += 3;

    auto* dates = new QGridLayout;
    date_ = new DateTimeEntry(kDatePicture, this);
    date_->setObjectName("nextDate");
    date_->setToolTip("Next Date to Perform Task");
    auto* pickDate = pushButton("...", "pickNextDateButton", nullptr, this);
    pickDate->setAccessibleName("... Next Date");
    // The width is capped at three times the width of "...", so the picker buttons stay narrow.
    pickDate->setMaximumWidth(pickDate->fontMetrics().horizontalAdvance("...") * 3);
    time_ = new DateTimeEntry(kTimePicture, this);
    time_->setObjectName("nextTime");
    time_->setToolTip("Next Time to Perform Task");
    timeLabel_ = buddyLabel("&Time:", time_, this);
    dates->addWidget(buddyLabel("&Next Date to Perform Task:", date_, this), 0, 0);
    dates->addWidget(date_, 0, 1);
    dates->addWidget(pickDate, 0, 2);
    dates->addWidget(timeLabel_, 0, 3);
    dates->addWidget(time_, 0, 4);

    lastRunDate_ = textEntry("lastRunDate", 20, "Task last performed on this date", this);
    lastRunTime_ = textEntry("lastRunTime", 20, "Task last performed at this time", this);
    // The last-run fields are read-only and skipped by Tab. show() writes them and take() never
    // reads them.
    for (QLineEdit* display : {lastRunDate_, lastRunTime_}) {
        display->setReadOnly(true);
        display->setFocusPolicy(Qt::NoFocus);
    }
    dates->addWidget(buddyLabel("Date Last Performed:", lastRunDate_, this), 1, 0);
    dates->addWidget(lastRunDate_, 1, 1);
    dates->addWidget(buddyLabel("Time:", lastRunTime_, this), 1, 3);
    dates->addWidget(lastRunTime_, 1, 4);

    // The caption comes from the window's options, so windows can word the skip box differently.
    skip_ = new QCheckBox(options.skipCaption, this);
    skip_->setObjectName("skipNextTime");
    skip_->setToolTip("Skip next occurance of this task");
    dates->addWidget(skip_, 2, 0, 1, 5);

    warnDate_ = new DateTimeEntry(kDatePicture, this);
    warnDate_->setObjectName("advanceWarningDate");
    warnDate_->setToolTip("Date of Advanced Warning");
    if (options.warningHint) {
        warnDate_->setStatusTip("Leave blank for no warning that this task will occur.");
    }
    auto* pickWarning = pushButton("...", "pickWarningDateButton", nullptr, this);
    pickWarning->setAccessibleName("... Advance Warning Date");
    pickWarning->setMaximumWidth(pickWarning->fontMetrics().horizontalAdvance("...") * 3);
    warnTime_ = new DateTimeEntry(kTimePicture, this);
    warnTime_->setObjectName("advanceWarningTime");
    warnTime_->setToolTip("Advanced Warning Time");
    dates->addWidget(buddyLabel("&Advance Warning Date:", warnDate_, this), 3, 0);
    dates->addWidget(warnDate_, 3, 1);
    dates->addWidget(pickWarning, 3, 2);
    dates->addWidget(buddyLabel("Time:", warnTime_, this), 3, 3);
    dates->addWidget(warnTime_, 3, 4);
    layout->addLayout(dates, row, 0, 1, 4);
    // The empty row below the dates takes any extra height.
    layout->setRowStretch(row + 1, 1);

    // Acceptance and picker clicks are relayed as this group's signals; the editor runs the checks
    // and the calendar.
    connect(date_, &DateTimeEntry::accepted, this, &WhenFields::nextDateAccepted);
    connect(warnDate_, &DateTimeEntry::accepted, this, &WhenFields::warningDateAccepted);
    connect(pickDate, &QPushButton::clicked, this, &WhenFields::pickNextDate);
    connect(pickWarning, &QPushButton::clicked, this, &WhenFields::pickWarningDate);
}

void WhenFields::show(const Record& task) {
    if (scheduleTypes_) showChoice(scheduleTypes_, kScheduleTypes, task.text(sch::ScheduleType));
    const int ordinalFields[] = {sch::Every1st, sch::Every2nd, sch::Every3rd, sch::Every4th,
                                 sch::EveryLast};
    for (int i = 0; i < 5; ++i) ordinalChecks_[i]->setChecked(task.flag(ordinalFields[i]));
    // The field numbers from sch::Sunday to sch::Sunday + 6 follow the order of days[], Sunday
    // through Saturday.
    for (int i = 0; i < 7; ++i) weekdayChecks_[i]->setChecked(task.flag(sch::Sunday + i));
    everyCount_->setNumber(task.number(sch::Every));
    showChoice(everyTypes_, kEveryTypes, task.text(sch::EveryType));
    date_->setValue(task.number(sch::Date));
    time_->setValue(task.number(sch::Time));
    const Picture date = *Picture::fromToken(kDatePicture);
    const Picture time = *Picture::fromToken(kTimePicture);
    lastRunDate_->setText(QString::fromStdString(
        formatDate(date, static_cast<DayCount>(task.number(sch::LastRunDate)))));
    lastRunTime_->setText(QString::fromStdString(
        formatTime(time, static_cast<TimeValue>(task.number(sch::LastRunTime)))));
    skip_->setChecked(task.flag(sch::SkipNextTime));
    warnDate_->setValue(task.number(sch::AdvanceWarnDate));
    warnTime_->setValue(task.number(sch::AdvanceWarnTime));
}

// Strict take for OK. Ordinals, weekdays and the schedule type are written before the Every count
// is checked, so they are in the task even when an empty or invalid count refuses. The four date
// and time entries are then taken in order, stopping at the first incomplete one.
bool WhenFields::take(Record& task) {
    if (scheduleTypes_) takeChoice(scheduleTypes_, kScheduleTypes, task, sch::ScheduleType);
    const int ordinalFields[] = {sch::Every1st, sch::Every2nd, sch::Every3rd, sch::Every4th,
                                 sch::EveryLast};
    for (int i = 0; i < 5; ++i) task.setFlag(ordinalFields[i], ordinalChecks_[i]->isChecked());
    for (int i = 0; i < 7; ++i) task.setFlag(sch::Sunday + i, weekdayChecks_[i]->isChecked());
    const std::optional<long long> every = everyCount_->number();
    if (!every) {
        QApplication::beep();
        // The focus goes to the count so the user can correct it.
        everyCount_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    task.setNumber(sch::Every, *every);
    takeChoice(everyTypes_, kEveryTypes, task, sch::EveryType);
    task.setFlag(sch::SkipNextTime, skip_->isChecked());
    return takeEntry(date_, task, sch::Date) && takeEntry(time_, task, sch::Time) &&
           takeEntry(warnDate_, task, sch::AdvanceWarnDate) &&
           takeEntry(warnTime_, task, sch::AdvanceWarnTime);
}

// Lenient take used before a date check or the calendar. It never refuses: an Every count or an
// entry without a value keeps the task's current value, so the check works on everything the user
// has entered that is valid.
void WhenFields::takeSchedule(Record& task) const {
    if (scheduleTypes_) takeChoice(scheduleTypes_, kScheduleTypes, task, sch::ScheduleType);
    const int ordinalFields[] = {sch::Every1st, sch::Every2nd, sch::Every3rd, sch::Every4th,
                                 sch::EveryLast};
    for (int i = 0; i < 5; ++i) task.setFlag(ordinalFields[i], ordinalChecks_[i]->isChecked());
    for (int i = 0; i < 7; ++i) task.setFlag(sch::Sunday + i, weekdayChecks_[i]->isChecked());
    if (const std::optional<long long> every = everyCount_->number()) {
        task.setNumber(sch::Every, *every);
    }
    takeChoice(everyTypes_, kEveryTypes, task, sch::EveryType);
    const std::pair<DateTimeEntry*, int> entries[] = {{date_, sch::Date},
                                                      {time_, sch::Time},
                                                      {warnDate_, sch::AdvanceWarnDate},
                                                      {warnTime_, sch::AdvanceWarnTime}};
    for (const auto& [entry, field] : entries) {
        // value() is used rather than complete(), so any entry that yields a value is written even
        // if take() would refuse it.
        if (const std::optional<long long> value = entry->value()) task.setNumber(field, *value);
    }
}

QList<FieldControl> WhenFields::fieldControls() const {
    QList<FieldControl> out;
    if (scheduleTypes_) {
        // The parent of the first button is the "Schedule &Type" box, which stands for the whole
        // choice.
        QWidget* box = scheduleTypes_->button(0)->parentWidget();
        out.push_back(option(sch::ScheduleType, "Schedule Type", box, scheduleTypes_));
    }
    const int ordinalFields[] = {sch::Every1st, sch::Every2nd, sch::Every3rd, sch::Every4th,
                                 sch::EveryLast};
    for (int i = 0; i < 5; ++i) {
        out.push_back(
            single(ordinalFields[i], "Every " + ordinalChecks_[i]->text(), ordinalChecks_[i]));
    }
    for (int i = 0; i < 7; ++i) {
        out.push_back(single(sch::Sunday + i, weekdayChecks_[i]->text(), weekdayChecks_[i]));
    }
    out.push_back(single(sch::Every, "Every", everyCount_));
    // The units have no box of their own: the first one stands for them.
    out.push_back(option(sch::EveryType, "Every Unit", everyTypes_->button(0), everyTypes_));
    out.push_back(single(sch::Date, "Next Date to Perform Task", date_));
    out.push_back(single(sch::Time, "Time", time_));
    out.push_back(single(sch::SkipNextTime, skip_->text(), skip_));
    out.push_back(single(sch::AdvanceWarnDate, "Advance Warning Date", warnDate_));
    out.push_back(single(sch::AdvanceWarnTime, "Advance Warning Time", warnTime_));
    return out;
}

void WhenFields::setNextDate(long long date) { date_->setValue(date); }

void WhenFields::setNextTime(long long time) { time_->setValue(time); }

void WhenFields::setWarning(long long date, long long time) {
    warnDate_->setValue(date);
    warnTime_->setValue(time);
}

void WhenFields::setScheduleView(const ScheduleTypeView& view) {
    // Each of the three boxes is shown or hidden on its own, as the schedule-type view says.
    ordinals_->setVisible(view.ordinals);
    weekdays_->setVisible(view.weekdays);
    every_->setVisible(view.every);
}

void WhenFields::setTimeShown(bool shown) {
    // The label hides with the entry so no bare "Time:" is left behind.
    timeLabel_->setVisible(shown);
    time_->setVisible(shown);
}

QAbstractButton* WhenFields::firstScheduleChoice() const {
    // Null when this window has no schedule-type box.
    return scheduleTypes_ ? scheduleTypes_->button(0) : nullptr;
}

AdvancedFields::AdvancedFields(QWidget* parent) : QWidget(parent) {
    setObjectName("advancedFields");
    auto* alarmGroup = new QGroupBox("Alarm", this);
    alarmGroup->setObjectName("alarmGroup");
    // The WAV file's label, entry, Browse and Play can be disabled together by setAlarmEnabled;
    // only Browse and Play are hidden by setActionsShown.
    alarm_ = check("Alarm", "alarm", "Play a WAV file as an alarm", alarmGroup);
    file_ = textEntry("alarmFile", 80, "WAV file to play as an alarm", alarmGroup);
    fileLabel_ = buddyLabel("WAV File to Play:", file_, alarmGroup);
    browse_ = pushButton("&Browse", "browseWavButton", "Select a WAV file to play as an alarm.",
                         alarmGroup);
    play_ = pushButton("&Play", "playButton", "Let's hear it!", alarmGroup);
    auto* alarmLayout = new QGridLayout(alarmGroup);
    alarmLayout->addWidget(alarm_, 0, 0, 1, 3);
    alarmLayout->addWidget(fileLabel_, 1, 0);
    alarmLayout->addWidget(file_, 1, 1);
    alarmLayout->addWidget(browse_, 1, 2);
    alarmLayout->addWidget(play_, 1, 3);
    alarmLayout->setColumnStretch(1, 1);
    warn_ = check("&Warn if not run on specified date", "warn", "Warn if not run on specified date",
                  this);
    userSkip_ = check("&Before performing task, give option to skip", "userSkip",
                      "Give option to skip before performing", this);
    disabled_ = check("&Disable", "disabled", "Do not perform this task", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(alarmGroup);
    layout->addWidget(warn_);
    layout->addWidget(userSkip_);
    layout->addWidget(disabled_);
    layout->addStretch();
    // clicked fires only on user clicks, so show() setting the box does not emit alarmToggled; the
    // editor applies the alarm rule itself after showing.
    connect(alarm_, &QCheckBox::clicked, this, &AdvancedFields::alarmToggled);
    connect(browse_, &QPushButton::clicked, this, &AdvancedFields::browse);
    connect(play_, &QPushButton::clicked, this, &AdvancedFields::play);
}

void AdvancedFields::show(const Record& task) {
    alarm_->setChecked(task.flag(sch::Alarm));
    showText(file_, task, sch::AlarmFile);
    warn_->setChecked(task.flag(sch::Warn));
    userSkip_->setChecked(task.flag(sch::UserSkip));
    disabled_->setChecked(task.flag(sch::Disabled));
}

void AdvancedFields::take(Record& task) const {
    task.setFlag(sch::Alarm, alarm_->isChecked());
    takeText(file_, task, sch::AlarmFile);
    task.setFlag(sch::Warn, warn_->isChecked());
    task.setFlag(sch::UserSkip, userSkip_->isChecked());
    task.setFlag(sch::Disabled, disabled_->isChecked());
}

QList<FieldControl> AdvancedFields::fieldControls() const {
    // Labels are taken from the controls' texts. Through single(), "WAV File to Play:" becomes
    // "WAV File to Play" and "&Disable" becomes "Disable".
    return {single(sch::Alarm, "Alarm", alarm_), single(sch::AlarmFile, fileLabel_->text(), file_),
            single(sch::Warn, warn_->text(), warn_),
            single(sch::UserSkip, userSkip_->text(), userSkip_),
            single(sch::Disabled, disabled_->text(), disabled_)};
}

void AdvancedFields::setActionsShown(bool shown) {
    browse_->setVisible(shown);
    play_->setVisible(shown);
}

bool AdvancedFields::alarmOn() const { return alarm_->isChecked(); }

void AdvancedFields::setAlarmEnabled(bool enabled) {
    // The alarm check box itself stays enabled, so the alarm can always be turned back on.
    for (QWidget* w : std::initializer_list<QWidget*>{fileLabel_, file_, browse_, play_}) {
        w->setEnabled(enabled);
    }
}

void AdvancedFields::setAlarmFile(const std::string& file) {
    file_->setText(QString::fromStdString(file));
}

}  // namespace chronoly
