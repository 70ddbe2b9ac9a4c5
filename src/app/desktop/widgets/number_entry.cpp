#include "app/desktop/widgets/number_entry.h"

#include <QKeyEvent>
#include <cassert>

namespace chronoly {

NumberEntry::NumberEntry(std::string_view picture, QWidget* parent)
    : PictureEntry(picture, parent) {
    assert(picture_.kind == Picture::Kind::Number);
    if (!picture_.leftAligned) setAlignment(Qt::AlignRight);
    // Any change counts, typed or set by assistive technology; setNumber()
    // clears the mark after its own.
    connect(this, &QLineEdit::textChanged, this, [this] { edited_ = true; });
}

void NumberEntry::setRange(long long low, long long high) {
    low_ = low;
    high_ = high;
}

void NumberEntry::setNumber(long long value) {
    // Blank padding is what right alignment already shows.
    setText(QString::fromStdString(formatNumber(picture_, value)).trimmed());
    edited_ = false;
}

std::optional<long long> NumberEntry::number() const {
    const std::optional<long long> value = parseNumber(picture_, text().toStdString());
    if (!value || *value < low_ || *value > high_) return std::nullopt;
    return value;
}

void NumberEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter completes the entry; where asked, a value that fits goes on
        // to the window's default button (the line edit passes Enter on).
        if (completeOnEnter() && enterPressesDefault_) {
            QLineEdit::keyPressEvent(event);
        } else {
            event->accept();
        }
        return;
    }
    const bool typing = !event->text().isEmpty() && event->text().front().isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing && !hasSelectedText() && text().size() >= maxLength()) {
        // More than the picture holds: refused as any other misfit is.
        refuse();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace chronoly
