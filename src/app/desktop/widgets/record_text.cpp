/*
 * Shows a record's text field in a line entry and writes it back only when the user changed the
 * shown text.
 */
#include "app/desktop/widgets/record_text.h"

#include "app/desktop/frame/desktop_services.h"

namespace chronoly {

void showText(QLineEdit* entry, const Record& record, int field) {
    entry->setText(displayText(record.text(field)));
}

void takeText(const QLineEdit* entry, Record& record, int field) {
    if (entry->text() == displayText(record.text(field))) return;
    record.setText(field, entry->text().toStdString());
}

}  // namespace chronoly
