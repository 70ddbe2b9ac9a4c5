#pragma once
// The date picker: one month as a grid of day buttons, opened window-modal
// over its caller and awaited. Picking a day returns its date; closing in
// any other way returns the date it was called with.
//
//   const DayCount next = co_await calendar(this, date, "Next Date",
//                                           CalendarMode::FitTask, &task, clock);

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "app/desktop/widgets/message_box_prompter.h"
#include "engine/calendar_month.h"
#include "runtime/clock.h"
#include "runtime/task.h"
#include "store/layout/record.h"

class QPushButton;

namespace chronoly {

class NumberEntry;

inline constexpr const char* kCalendarSection = "Calendar";

// `date` 0 starts from today (and comes back as 0 when nothing is picked).
// A blank caption gives "Select Date". In CalendarMode::FitTask the days
// that do not fit `task` (a Schedule record, copied) are disabled; without
// a task every day can be picked. Days before today are picked only after
// the user confirms. REQUIRES: `clock` outlives the call.
QCoro::Task<DayCount> calendar(QWidget* parent, DayCount date, QString caption, CalendarMode mode,
                               const Record* task, const Clock& clock);

class CalendarWindow final : public QDialog {
    Q_OBJECT
public:
    CalendarWindow(QWidget* parent, DayCount date, const QString& caption, CalendarMode mode,
                   const Record* task, const Clock& clock);

    // The picked date, or the incoming one until a day is picked.
    DayCount pickedDate() const { return picked_; }
    ShownMonth shownMonth() const { return shown_; }
    // Gives the start date's day button the focus.
    void focusStartDay();

public slots:
    void done(int result) override;

private:
    void showMonth(ShownMonth shown);
    Task<void> pick(int cell);
    Task<void> acceptMonth(long long month);
    Task<void> acceptYear(long long year);
    Task<void> refuse(const Message& message, NumberEntry* entry);

    const Clock& clock_;
    const DayCount start_;
    std::optional<Record> fitTask_;
    DayCount picked_;
    ShownMonth shown_;
    MonthGrid grid_{};
    std::array<QPushButton*, kCalendarCells> days_{};
    NumberEntry* monthEntry_ = nullptr;
    NumberEntry* yearEntry_ = nullptr;
    MessageBoxPrompter prompter_{this};
    // A question or message of this window is open.
    bool asking_ = false;
};

}  // namespace chronoly
