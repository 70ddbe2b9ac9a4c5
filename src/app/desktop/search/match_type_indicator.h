#pragma once
// The symbol beside a searchable field that tells how it is compared: a
// mathematical sign for types 1 to 12, a letter (m d y M Y) for the date
// parts, nothing for a field that is ignored. The signs are drawn in
// DejaVu Sans, which the program's packages bring.

#include <QLabel>

#include "search/match_types.h"

namespace chronoly {

class MatchTypeIndicator final : public QLabel {
    Q_OBJECT
public:
    // `fieldName` names the field for the accessibility bus ("Description").
    MatchTypeIndicator(QWidget* parent, const QString& fieldName);

    void showMatchType(MatchType match);
    MatchType matchType() const { return match_; }

private:
    QString fieldName_;
    MatchType match_ = MatchType::Ignore;
};

}  // namespace chronoly
