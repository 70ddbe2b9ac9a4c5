#pragma once
// An entry for a number picture (@n2, @n04, @n-13): it takes no more
// characters than the picture holds (a key beyond them beeps), and when the
// user is done with it (Enter, or leaving it after a change) it either
// accepts a value that fits the picture or beeps and keeps the focus.

#include <limits>
#include <optional>
#include <string_view>

#include "app/desktop/widgets/picture_entry.h"

namespace chronoly {

class NumberEntry final : public PictureEntry {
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    std::optional<long long> parsed() const override { return number(); }

private:
    long long low_ = std::numeric_limits<long long>::min();
    long long high_ = std::numeric_limits<long long>::max();
    bool enterPressesDefault_ = false;
};

}  // namespace chronoly
