#pragma once
// An entry for a number picture (@n2, @n04, @n-13): it takes no more
// characters than the picture holds (a key beyond them beeps), and when the
// user is done with it (Enter, or leaving it after a change) it either
// accepts a value that fits the picture or beeps and keeps the focus.

#include <QLineEdit>
#include <limits>
#include <optional>
#include <string_view>

#include "runtime/picture.h"

namespace chronoly {

class NumberEntry final : public QLineEdit {
    Q_OBJECT
public:
    // REQUIRES: `picture` is a number picture.
    explicit NumberEntry(std::string_view picture, QWidget* parent = nullptr);

    // Values outside [low, high] do not fit either: for a picture wider
    // than the value it fills can hold.
    void setRange(long long low, long long high);
    // Whether Enter on a value that fits goes on to the window's default
    // button (a form's OK); off, Enter only completes the entry (in a
    // window whose buttons are its content, such as the calendar's days).
    void setEnterPressesDefault(bool presses) { enterPressesDefault_ = presses; }
    // Shows `value` in the picture; it counts as accepted already.
    void setNumber(long long value);
    // The value the text stands for now, if it fits the picture.
    std::optional<long long> number() const;
    // Completes a change not yet completed, as leaving the entry would:
    // false when the text does not fit (the entry has beeped and kept the
    // focus). A window calls it before it acts on the value.
    bool complete();

signals:
    void accepted(long long value);
    // The text does not fit; the entry has beeped and kept the focus.
    void refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // True when the text was accepted or was unchanged.
    bool finishEditing();

    Picture picture_;
    long long low_ = std::numeric_limits<long long>::min();
    long long high_ = std::numeric_limits<long long>::max();
    bool edited_ = false;
    bool enterPressesDefault_ = false;
};

}  // namespace chronoly
