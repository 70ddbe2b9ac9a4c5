#pragma once
// An entry for a date or time picture (@d3, @t3): it shows the value in
// the picture, and when the user is done with it (Enter, or leaving it
// after a change) it either accepts a text that fits the picture or beeps
// and keeps the focus. Up and Down step a time by a minute and a date by a
// day, as a spin box would.
//
// A value the picture cannot show (such as a negative time derived from a
// setting) stays as it is until the user edits the entry.

#include <optional>
#include <string_view>

#include "app/desktop/widgets/picture_entry.h"

namespace chronoly {

class DateTimeEntry final : public PictureEntry {
    Q_OBJECT
public:
    // REQUIRES: `picture` is a date or time picture.
    explicit DateTimeEntry(std::string_view picture, QWidget* parent = nullptr);

    // Shows `value` (a day count or a time value); it counts as accepted.
    void setValue(long long value);
    // The value the entry stands for: the one last set or accepted while
    // the text is unchanged, else the text's if it fits the picture.
    std::optional<long long> value() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    std::optional<long long> parsed() const override;
    // Shown again in the picture.
    void took(long long value) override { setValue(value); }

private:
    long long value_ = 0;
};

}  // namespace chronoly
