/*
 * A label that shows one match type's symbol, with its font, tooltip and accessible description;
 * showMatchType sets all of these at once and records the type, and the constructor starts from
 * Ignore.
 */
#include "app/desktop/search/match_type_indicator.h"

namespace chronoly {

MatchTypeIndicator::MatchTypeIndicator(QWidget* parent, const QString& fieldName)
    : QLabel(parent), fieldName_(fieldName) {
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(fontMetrics().horizontalAdvance("MM"));
    setAccessibleName(fieldName + " match type");
    showMatchType(MatchType::Ignore);
}

void MatchTypeIndicator::showMatchType(MatchType match) {
    match_ = match;
    const MatchSymbol symbol = matchTypeSymbol(match);
    QFont shown = font();
    // Signs get DejaVu Sans and letters the default family. Ignore gets no tooltip; any other type
    // shows its choice caption without the '&' mnemonic mark, which the accessible description
    // then copies.
    shown.setFamily(symbol.sign ? "DejaVu Sans" : QFont().family());
    setFont(shown);
    setText(QString::fromUtf8(symbol.text.data(), static_cast<qsizetype>(symbol.text.size())));
    const std::string_view choice = matchTypeChoice(match);
    setToolTip(
        match == MatchType::Ignore
            ? QString()
            : QString::fromUtf8(choice.data(), static_cast<qsizetype>(choice.size())).remove('&'));
    setAccessibleDescription(toolTip());
}

}  // namespace chronoly
