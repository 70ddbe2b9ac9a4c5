#pragma once
// Text fields of a record in line entries. A text the user left as shown
// keeps its stored bytes, whatever their encoding.

#include <QLineEdit>

#include "store/layout/record.h"

namespace chronoly {

void showText(QLineEdit* entry, const Record& record, int field);
void takeText(const QLineEdit* entry, Record& record, int field);

}  // namespace chronoly
