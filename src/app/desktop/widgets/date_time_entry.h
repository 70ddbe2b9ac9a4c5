#pragma once
// An entry for a date or time picture (@d3, @t3): it shows the value in
// the picture, and when the user is done with it (Enter, or leaving it
// after a change) it either accepts a text that fits the picture or beeps
// and keeps the focus. Up and Down step a time by a minute and a date by a
// day, as a spin box would.
//
// A value the picture cannot show (such as a negative time derived from a
// setting) stays as it is until the user edits the entry.

#include <QLineEdit>
#include <optional>
#include <string_view>

#include "runtime/picture.h"

namespace chronoly {

class DateTimeEntry final : public QLineEdit {
    Q_OBJECT
public:
    // REQUIRES: `picture` is a date or time picture.
    explicit DateTimeEntry(std::string_view picture, QWidget* parent = nullptr);

    // Shows `value` (a day count or a time value); it counts as accepted.
    void setValue(long long value);
    // The value the entry stands for: the one last set or accepted while
    // the text is unchanged, else the text's if it fits the picture.
    std::optional<long long> value() const;
    // Completes a pending edit as leaving the entry would: false when the
    // text does not fit (the entry has beeped and has the focus).
    bool accept();

signals:
    void accepted(long long value);
    void refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<long long> parsed() const;

    Picture picture_;
    long long value_ = 0;
    bool edited_ = false;
};

}  // namespace chronoly
