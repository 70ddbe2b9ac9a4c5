/*
 * Builds the date picker dialog, and calendar(), which opens it window-modal, restores its
 * placement, focuses the start day and awaits its finished signal. The constructor lays out month
 * and year steppers, a fixed grid of day buttons and a close button. showMonth refills the buttons
 * from monthGrid, which gets the copied task in FitTask mode. Every handler and done() checks
 * asking_, which stays true while prompter_ has a question or refusal open, so nothing else acts
 * until the user answers. A pick stores picked_ and accepts, and calendar() reads pickedDate()
 * once the dialog finishes.
 */
#include "app/desktop/widgets/calendar_window.h"

#include <QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/desktop/widgets/number_entry.h"
#include "app/desktop/widgets/widget_placement.h"
#include "engine/recurrence.h"

namespace chronoly {

namespace {

// With autoDefault off, the button never becomes the default button that Enter presses while it
// has the focus.
QPushButton* stepButton(const char* text, const char* name, const char* tip, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    return button;
}

}  // namespace

// picked_ starts as the incoming date, so closing without a pick returns it unchanged. shown_
// comes from start_, so a call with date 0 opens on today's month.
CalendarWindow::CalendarWindow(QWidget* parent, DayCount date, const QString& caption,
                               CalendarMode mode, const Record* task, const Clock& clock)
    : QDialog(parent),
      clock_(clock),
      // 0, and anything that is no date at all, starts from today.
      start_(calendarDateOf(date).year != 0 ? date : clock.today()),
      picked_(date),
      shown_(monthOf(start_)) {
    setObjectName("calendarWindow");
    setWindowTitle(QString::fromStdString(calendarCaption(caption.toStdString())));
    // In any other case fitTask_ stays empty and showMonth passes null to monthGrid.
    if (mode == CalendarMode::FitTask && task != nullptr) fitTask_.emplace(*task);

    auto* previousMonthButton = stepButton("<", "previousMonth", "Previous month", this);
    auto* nextMonthButton = stepButton(">", "nextMonth", "Next month", this);
    auto* previousYearButton = stepButton("<", "previousYear", "Previous year", this);
    auto* nextYearButton = stepButton(">", "nextYear", "Next year", this);
    monthEntry_ = new NumberEntry("@n2", this);
    monthEntry_->setObjectName("monthEntry");
    monthEntry_->setFixedWidth(36);
    yearEntry_ = new NumberEntry("@n04", this);
    yearEntry_->setObjectName("yearEntry");
    yearEntry_->setFixedWidth(52);

    auto* steps = new QHBoxLayout;
    steps->addWidget(new QLabel("Month:", this));
    steps->addWidget(previousMonthButton);
    steps->addWidget(monthEntry_);
    steps->addWidget(nextMonthButton);
    steps->addStretch();
    steps->addWidget(new QLabel("Year:", this));
    steps->addWidget(previousYearButton);
    steps->addWidget(yearEntry_);
    steps->addWidget(nextYearButton);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Row 0 holds the weekday names, so the day buttons start at row 1.
    for (int column = 0; column < kCalendarColumns; ++column) {
        auto* header = new QLabel(kCalendarWeekdays[static_cast<std::size_t>(column)], this);
        header->setAlignment(Qt::AlignCenter);
        grid->addWidget(header, 0, column);
    }
    for (int cell = 0; cell < kCalendarCells; ++cell) {
        auto* day = new QPushButton(this);
        day->setObjectName(QString("day%1").arg(cell));
        day->setFixedSize(40, 28);
        // Cell 0 lands in row 1, column 0; the first cell after a full row wraps to the next row
        // at column 0.
        grid->addWidget(day, 1 + cell / kCalendarColumns, cell % kCalendarColumns);
        days_[static_cast<std::size_t>(cell)] = day;
        // pick may await a question, so it runs detached instead of blocking the click handler;
        // `cell` is captured by value for each button.
        connect(day, &QPushButton::clicked, this, [this, cell] { startDetached(pick(cell)); });
    }

    auto* close = new QPushButton("Cl&ose", this);
    close->setObjectName("closeButton");
    close->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(steps);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Stepping is ignored while a question or refusal of this window is open.
    connect(previousMonthButton, &QPushButton::clicked, this, [this] {
        if (!asking_) showMonth(previousMonth(shown_));
    });
    connect(nextMonthButton, &QPushButton::clicked, this, [this] {
        if (!asking_) showMonth(nextMonth(shown_));
    });
    connect(previousYearButton, &QPushButton::clicked, this, [this] {
        if (!asking_) showMonth(previousYear(shown_));
    });
    connect(nextYearButton, &QPushButton::clicked, this, [this] {
        if (!asking_) showMonth(nextYear(shown_));
    });
    // Typed values go through acceptMonth/acceptYear, which may await a refusal, so they run
    // detached.
    connect(monthEntry_, &NumberEntry::accepted, this,
            [this](long long month) { startDetached(acceptMonth(month)); });
    connect(yearEntry_, &NumberEntry::accepted, this,
            [this](long long year) { startDetached(acceptYear(year)); });
    // Close rejects through done(), which saves the placement and leaves picked_ as it is.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    showMonth(shown_);
}

// grid_ is kept so pick can map a cell back to its day. A cell whose day is 0 is blanked and
// hidden; the other cells show their number and take the enabled state the grid gives them.
void CalendarWindow::showMonth(ShownMonth shown) {
    shown_ = shown;
    monthEntry_->setNumber(shown.month);
    yearEntry_->setNumber(shown.year);
    grid_ = monthGrid(shown, fitTask_ ? &*fitTask_ : nullptr);
    for (int cell = 0; cell < kCalendarCells; ++cell) {
        const DayCell& day = grid_[static_cast<std::size_t>(cell)];
        QPushButton* button = days_[static_cast<std::size_t>(cell)];
        button->setText(day.day != 0 ? QString::number(day.day) : QString());
        button->setEnabled(day.enabled);
        button->setHidden(day.day == 0);
    }
}

// The focus moves only when the shown month is the start date's month; cellOfDay finds that day's
// button.
void CalendarWindow::focusStartDay() {
    if (monthOf(start_) != shown_) return;
    const int day = calendarDateOf(start_).day;
    days_[static_cast<std::size_t>(cellOfDay(shown_, day))]->setFocus(Qt::OtherFocusReason);
}

// Blank cells and clicks during a question do nothing. A date earlier than today needs a Yes; any
// other answer leaves picked_ unchanged and the window open. asking_ is held across the await so
// done() and the other handlers wait.
Task<void> CalendarWindow::pick(int cell) {
    const int day = grid_[static_cast<std::size_t>(cell)].day;
    if (day == 0 || asking_) co_return;
    const DayCount date = buildDate(shown_.month, day, shown_.year);
    if (date < clock_.today()) {
        asking_ = true;
        const Message question = earlierThanTodayQuestion();
        const int answer = co_await prompter_.ask(question);
        asking_ = false;
        if (answer != button::kYes) co_return;
    }
    picked_ = date;
    accept();
}

// A month in range redraws the grid with the year kept; one out of range is refused, and the focus
// returns to the month entry.
Task<void> CalendarWindow::acceptMonth(long long month) {
    if (asking_) co_return;
    if (isCalendarMonth(month)) {
        showMonth({static_cast<int>(month), shown_.year});
        co_return;
    }
    const Message refusal = monthOutOfRangeMessage();
    co_await refuse(refusal, monthEntry_);
}

// Same as acceptMonth, but for the year, keeping the month.
Task<void> CalendarWindow::acceptYear(long long year) {
    if (asking_) co_return;
    if (isCalendarYear(year)) {
        showMonth({shown_.month, static_cast<int>(year)});
        co_return;
    }
    const Message refusal = yearOutOfRangeMessage();
    co_await refuse(refusal, yearEntry_);
}

// The answer is ignored; asking_ covers the message's whole life, and the focus then goes back to
// the rejected entry for correction.
Task<void> CalendarWindow::refuse(const Message& message, NumberEntry* entry) {
    asking_ = true;
    co_await prompter_.ask(message);
    asking_ = false;
    entry->setFocus(Qt::OtherFocusReason);
}

// A close attempted while asking_ is dropped, not deferred; every close that goes through saves
// the placement under kCalendarSection.
void CalendarWindow::done(int result) {
    // The question or message over the window answers first.
    if (asking_) return;
    savePlacement(*this, kCalendarSection);
    QDialog::done(result);
}

QCoro::Task<DayCount> calendar(QWidget* parent, DayCount date, QString caption, CalendarMode mode,
                               const Record* task, const Clock& clock) {
    auto* window = new CalendarWindow(parent, date, caption, mode, task, clock);
    window->open();
    restorePlacement(*window, kCalendarSection);
    window->focusStartDay();
    // The result code is not checked: both accept and reject return pickedDate(), which differs
    // from the incoming date only after a pick.
    co_await qCoro(window, &QDialog::finished);
    const DayCount picked = window->pickedDate();
    // Later, not now: the window may be finishing from inside one of its
    // own buttons' or message boxes' signals.
    window->deleteLater();
    co_return picked;
}

}  // namespace chronoly
