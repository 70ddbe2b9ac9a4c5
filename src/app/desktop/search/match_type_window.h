#pragma once
// The match-type window (ASKMATCHTYPE_$WINDOW): the eighteen ways a field
// can be compared, those its field type does not offer dimmed, the current
// one chosen. A range (types 7 and 8) also asks for its limits in
// GETUPPERLIMIT_$WINDOW. Both are opened window-modal over the search
// window and awaited.
//
//   auto choice = co_await askMatchType(this, SearchFieldType::Date, current, lower, upper);

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>

#include "search/match_types.h"

class QButtonGroup;
class QLineEdit;

namespace chronoly {

struct MatchChoice {
    MatchType match = MatchType::Ignore;
    // The range's limits as typed, for types 7 and 8; the lower one is the
    // field's criterion.
    QString lowerLimit;
    QString upperLimit;
};

// Nothing when the user cancels either window.
QCoro::Task<std::optional<MatchChoice>> askMatchType(QWidget* parent, SearchFieldType field,
                                                     MatchType current, QString lowerLimit,
                                                     QString upperLimit);

class MatchTypeWindow final : public QDialog {
    Q_OBJECT
public:
    MatchTypeWindow(QWidget* parent, SearchFieldType field, MatchType current);
    MatchType chosen() const;

private:
    QButtonGroup* choices_;
};

class UpperLimitWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLimitWidth = 20;

    UpperLimitWindow(QWidget* parent, const QString& lower, const QString& upper);
    QString lowerLimit() const;
    QString upperLimit() const;

private:
    QLineEdit* lower_;
    QLineEdit* upper_;
};

}  // namespace chronoly
