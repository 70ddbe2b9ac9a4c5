/*
 * Implements the date or time entry over PictureEntry. setValue formats a day count or time value
 * through the picture and clears edited_, and any typing sets it again. value() returns the stored
 * value until then, else the parse of the text, so a value the picture cannot show survives until
 * the user edits. Enter completes the entry, and Up and Down step the value.
 */
#include "app/desktop/widgets/date_time_entry.h"

#include <QKeyEvent>
#include <cassert>

namespace chronoly {

namespace {

// The Up/Down step for a time picture, one minute in this code's time units.
constexpr long long kMinute = 6000;

}  // namespace

DateTimeEntry::DateTimeEntry(std::string_view picture, QWidget* parent)
    : PictureEntry(picture, parent) {
    assert(picture_.kind == Picture::Kind::Date || picture_.kind == Picture::Kind::Time);
    // textEdited fires only on user edits, not on setText, so setValue's own text does not mark
    // the entry as edited.
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
}

void DateTimeEntry::setValue(long long value) {
    value_ = value;
    const std::string text = picture_.kind == Picture::Kind::Date
                                 ? formatDate(picture_, static_cast<DayCount>(value))
                                 : formatTime(picture_, static_cast<TimeValue>(value));
    setText(QString::fromStdString(text));
    edited_ = false;
}

std::optional<long long> DateTimeEntry::parsed() const {
    const std::string text = this->text().toStdString();
    if (picture_.kind == Picture::Kind::Date) return parseDate(picture_, text);
    return parseTime(picture_, text);
}

std::optional<long long> DateTimeEntry::value() const {
    if (!edited_) return value_;
    return parsed();
}

void DateTimeEntry::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter completes the entry; it does not also press the
            // window's default button.
            completeOnEnter();
            event->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const std::optional<long long> current = value();
            if (!current) break;
            // Unparsable text, or a step that would go below 0, falls through to the line edit's
            // own key handling. edited_ is set again after setValue clears it, so the stepped
            // value counts as the user's change.
            const long long step = picture_.kind == Picture::Kind::Date ? 1 : kMinute;
            const long long next = *current + (event->key() == Qt::Key_Up ? step : -step);
            if (next < 0) break;
            setValue(next);
            edited_ = true;
            event->accept();
            return;
        }
        default:
            break;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace chronoly
