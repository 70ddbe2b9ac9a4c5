#pragma once
// The fields of a task, in the groups the task windows lay out: the task
// type; category and description; command; message; when; advanced. The
// schedule form puts them on its tabs, the wizards on their pages, and the
// search window lays them out again. Each group shows a record, takes the
// user's entries back into one, and says when a control whose rule or
// action matters was used; what follows is TaskEditor's.

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QWidget>
#include <string>

#include "schedule/task_records.h"
#include "schedule/task_rules.h"
#include "store/layout/record.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace chronoly {

class DateTimeEntry;
class NumberEntry;

// A line of explanation on a page.
QLabel* hintLabel(const QString& text, QWidget* parent);

// One field of a group as a window that works field by field (the search
// window) sees it: the control that stands for it, and every control whose
// use is a use of the field (an option's buttons, else the control itself).
struct FieldControl {
    int field = 0;      // sch::Field; for the memo, its memo number
    bool memo = false;  // the message memo rather than a field
    QString name;       // as its label reads
    QWidget* control = nullptr;
    QList<QWidget*> parts;
};

// "Task Type": the four choices, or three where "None" is not offered.
class TaskTypeChoice final : public QGroupBox {
    Q_OBJECT
public:
    explicit TaskTypeChoice(bool offerNone, QWidget* parent = nullptr);
    void show(const Record& task);
    // Writes the chosen type, if any.
    void take(Record& task) const;
    QAbstractButton* firstChoice() const;
    QList<FieldControl> fieldControls();

signals:
    void chosen();

private:
    QButtonGroup* choices_;
};

// "&Category:" and "&Description:".
class CategoryFields final : public QWidget {
    Q_OBJECT
public:
    explicit CategoryFields(QWidget* parent = nullptr);
    void setCategories(const CategoryChoice& choice);
    void show(const Record& task);
    void take(Record& task) const;
    QComboBox* categoryList() const { return category_; }
    QList<FieldControl> fieldControls() const;

private:
    QComboBox* category_;
    QLineEdit* description_;
};

// "Comma&nd:", "&Browse", "Start &in:" and "&Scripting", with their hints.
class CommandFields final : public QWidget {
    Q_OBJECT
public:
    explicit CommandFields(const QString& browseTip, QWidget* parent = nullptr);
    void show(const Record& task);
    void take(Record& task) const;
    // The command controls of the task-type rule.
    void setCommandShown(bool shown);
    void setCommand(const std::string& command, const std::string& path);
    QLineEdit* command() const { return command_; }
    QLineEdit* path() const { return path_; }
    QList<FieldControl> fieldControls() const;
    // "&Browse" and "&Scripting" act on a task; a window that only shows
    // the fields leaves them out.
    void setActionsShown(bool shown);

signals:
    void browse();
    void scripting();

private:
    QWidget* commandControls_;
    QList<QWidget*> actions_;
    QLineEdit* command_;
    QLineEdit* path_;
};

// The message text box and its hint.
class MessageFields final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1000;
    explicit MessageFields(QWidget* parent = nullptr);
    void show(const Record& task);
    // False for a text longer than the memo (beeped, focus kept).
    bool take(Record& task);
    QList<FieldControl> fieldControls() const;

private:
    QPlainTextEdit* text_;
};

struct WhenOptions {
    // The special event is always "Once": no schedule choices.
    bool scheduleType = true;
    QString skipCaption = "&Skip Next Time";
    // The wizards' status text for the warning date.
    bool warningHint = false;
};

// "Schedule &Type" with the fields it shows, the next date and time, the
// last run, the skip mark and the advance warning.
class WhenFields final : public QWidget {
    Q_OBJECT
public:
    explicit WhenFields(const WhenOptions& options = {}, QWidget* parent = nullptr);
    void show(const Record& task);
    // False when an entry does not fit its picture (beeped, focus kept).
    bool take(Record& task);
    // The schedule fields and the dates and times as they stand, without
    // judging entries that do not fit (they keep the task's values).
    void takeSchedule(Record& task) const;
    void setScheduleView(const ScheduleTypeView& view);
    void setNextDate(long long date);
    void setNextTime(long long time);
    void setWarning(long long date, long long time);
    // The time prompt and entry of the task-type rule.
    void setTimeShown(bool shown);
    DateTimeEntry* nextDate() const { return date_; }
    DateTimeEntry* warningDate() const { return warnDate_; }
    QAbstractButton* firstScheduleChoice() const;
    QList<FieldControl> fieldControls() const;

signals:
    void scheduleTypeChosen();
    void nextDateAccepted();
    void warningDateAccepted();
    void pickNextDate();
    void pickWarningDate();

private:
    QButtonGroup* scheduleTypes_ = nullptr;
    QGroupBox* ordinals_;
    QWidget* weekdays_;
    QWidget* every_;
    QCheckBox* ordinalChecks_[5];
    QCheckBox* weekdayChecks_[7];
    NumberEntry* everyCount_;
    QButtonGroup* everyTypes_;
    DateTimeEntry* date_;
    QLabel* timeLabel_;
    DateTimeEntry* time_;
    QLineEdit* lastRunDate_;
    QLineEdit* lastRunTime_;
    QCheckBox* skip_;
    DateTimeEntry* warnDate_;
    DateTimeEntry* warnTime_;
};

// "Alarm" with its WAV file, "&Browse" and "&Play"; warn, give option to
// skip, disable.
class AdvancedFields final : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedFields(QWidget* parent = nullptr);
    void show(const Record& task);
    void take(Record& task) const;
    bool alarmOn() const;
    void setAlarmEnabled(bool enabled);
    void setAlarmFile(const std::string& file);
    QLineEdit* alarmFile() const { return file_; }
    QPushButton* browseButton() const { return browse_; }
    QList<FieldControl> fieldControls() const;
    // "&Browse" and "&Play" act on a task; see CommandFields.
    void setActionsShown(bool shown);

signals:
    void alarmToggled();
    void browse();
    void play();

private:
    QCheckBox* alarm_;
    QLabel* fileLabel_;
    QLineEdit* file_;
    QPushButton* browse_;
    QPushButton* play_;
    QCheckBox* warn_;
    QCheckBox* userSkip_;
    QCheckBox* disabled_;
};

}  // namespace chronoly
