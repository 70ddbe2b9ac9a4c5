/*
 * Holds an entry's change until the user moves on or presses Enter, then checks the text against
 * the picture. A value that fits clears the edited mark, goes to took() and then to accepted(); a
 * text that does not fit beeps, takes the focus back and emits refused().
 */
#include "app/desktop/widgets/picture_entry.h"

#include <QApplication>
#include <QFocusEvent>

#include "app/desktop/widgets/moved_on.h"

namespace chronoly {

PictureEntry::PictureEntry(std::string_view picture, QWidget* parent)
    : QLineEdit(parent), picture_(Picture::fromToken(picture).value_or(Picture{})) {
    setMaxLength(picture_.width);
}

bool PictureEntry::complete() {
    if (!edited_) return true;
    const std::optional<long long> value = parsed();
    if (!value) {
        refuse();
        return false;
    }
    edited_ = false;
    took(*value);
    emit accepted(*value);
    return true;
}

bool PictureEntry::completeOnEnter() {
    // Marked as edited, even unchanged text is parsed, so Enter always checks the entry.
    edited_ = true;
    return complete();
}

void PictureEntry::refuse() {
    QApplication::beep();
    setFocus(Qt::OtherFocusReason);
    emit refused();
}

void PictureEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (userMovedOn(event->reason()) && edited_) complete();
}

}  // namespace chronoly
