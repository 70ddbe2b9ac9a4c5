#pragma once
// What the entries with a display picture share (NumberEntry for @n,
// DateTimeEntry for @d and @t): when the user is done with the entry
// (Enter, or leaving it after a change) it either accepts a text that fits
// the picture or beeps, keeps the focus and says it refused.

#include <QLineEdit>
#include <optional>
#include <string_view>

#include "runtime/picture.h"

namespace chronoly {

class PictureEntry : public QLineEdit {
    Q_OBJECT
public:
    // Completes a change not yet completed, as leaving the entry would:
    // false when the text does not fit (the entry has beeped and kept the
    // focus). A window calls it before it acts on the value.
    bool complete();

signals:
    void accepted(long long value);
    // The text does not fit; the entry has beeped and kept the focus.
    void refused();

protected:
    PictureEntry(std::string_view picture, QWidget* parent);

    // The value the text stands for, if it fits.
    virtual std::optional<long long> parsed() const = 0;
    // An accepted value, before accepted() tells it.
    virtual void took(long long value) { (void)value; }
    // Beeps, keeps the focus and says refused().
    void refuse();
    // Enter completes the entry whether or not it was changed.
    bool completeOnEnter();
    void focusOutEvent(QFocusEvent* event) override;

    const Picture picture_;
    // Changed since its value was last set or accepted.
    bool edited_ = false;
};

}  // namespace chronoly
