#pragma once
// Where "today" and "now" come from. The program reads the system's local
// time; tests use a SettableClock so that due moments are exact.

#include "runtime/date_time.h"

namespace chronoly {

class Clock {
public:
    virtual ~Clock() = default;
    // Today's date and the time of day, read together.
    virtual Moment now() const = 0;

    DayCount today() const { return now().date; }
};

// The system's local date and time.
class SystemClock final : public Clock {
public:
    Moment now() const override;
};

// A clock that only moves when told to.
class SettableClock final : public Clock {
public:
    explicit SettableClock(Moment start = {}) : moment_(start) {}

    Moment now() const override { return moment_; }
    void set(Moment moment) { moment_ = moment; }
    void set(DayCount date, TimeValue time) { moment_ = {date, time}; }
    // Moves forward by `hundredths`, carrying into following days.
    void advance(std::int64_t hundredths);

private:
    Moment moment_;
};

}  // namespace chronoly
