/*
 * Builds the match-type dialog and the limits dialog and chains them in askMatchType. In the
 * first, each radio button's id is its MatchType value; only a type for which needsUpperLimit
 * holds opens the second. Each dialog is created per call, opened window-modal and awaited through
 * finished, and its results are read before deleteLater.
 */
#include "app/desktop/search/match_type_window.h"

#include <QButtonGroup>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace chronoly {

namespace {

QString qtext(std::string_view text) {
    // The explicit length means the view needs no terminating zero.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A dialog's own OK and Cancel buttons with the captions given.
QDialogButtonBox* okCancel(QDialog* dialog, const QString& ok, const QString& cancel) {
    auto* buttons = new QDialogButtonBox(dialog);
    // The button roles tie the buttons to the accepted and rejected signals, which the connects
    // below turn into accept() and reject().
    QPushButton* okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

MatchTypeWindow::MatchTypeWindow(QWidget* parent, SearchFieldType field, MatchType current)
    : QDialog(parent), choices_(new QButtonGroup(this)) {
    setObjectName("ASKMATCHTYPE_$WINDOW");
    setWindowTitle("Match Type for " + qtext(fieldTypeName(field)) + " Field");
    auto* group = new QGroupBox("Select match type", this);
    group->setObjectName("matchTypes");
    auto* grid = new QGridLayout(group);
    constexpr int kRows = 9;
    // Types the field does not offer still get a disabled button, so every id keeps matching its
    // MatchType value. The buttons fill columns of kRows: type 10 lands in row 1 of column 1.
    for (int n = 0; n < kMatchTypeCount; ++n) {
        const auto match = static_cast<MatchType>(n);
        auto* choice = new QRadioButton(qtext(matchTypeChoice(match)), group);
        choice->setObjectName(QString("matchType%1").arg(n));
        choice->setEnabled(offersMatchType(field, match));
        choices_->addButton(choice, n);
        grid->addWidget(choice, n % kRows, n / kRows);
    }
    QAbstractButton* preset = choices_->button(static_cast<int>(current));
    // A current type with no button, or one that is disabled, falls back to button 0.
    if (!preset || !preset->isEnabled()) preset = choices_->button(0);
    preset->setChecked(true);
    preset->setFocus();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(okCancel(this, "&OK", "Cancel"));
}

// The id of the checked button, which is its MatchType value, since ids were given as n.
MatchType MatchTypeWindow::chosen() const { return static_cast<MatchType>(choices_->checkedId()); }

// Both entries take at most kLimitWidth characters. Each label is the buddy of its entry, so its
// mnemonic moves the focus there.
UpperLimitWindow::UpperLimitWindow(QWidget* parent, const QString& lower, const QString& upper)
    : QDialog(parent), lower_(new QLineEdit(lower, this)), upper_(new QLineEdit(upper, this)) {
    setObjectName("GETUPPERLIMIT_$WINDOW");
    setWindowTitle("Enter Upper Limit");
    auto* form = new QFormLayout;
    for (auto [entry, caption, name] : {std::tuple{lower_, "&Lower Limit:", "lowerLimit"},
                                        std::tuple{upper_, "&Upper Limit:", "upperLimit"}}) {
        entry->setObjectName(name);
        entry->setMaxLength(kLimitWidth);
        auto* label = new QLabel(caption, this);
        label->setBuddy(entry);
        // "&Lower Limit:" becomes "Lower Limit": the '&' is removed and the colon chopped.
        entry->setAccessibleName(QString(caption).remove('&').chopped(1));
        form->addRow(label, entry);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this, " &OK", "&Cancel"));
    // The upper limit gets the focus; the lower one comes filled in.
    upper_->setFocus();
}

QString UpperLimitWindow::lowerLimit() const { return lower_->text(); }
QString UpperLimitWindow::upperLimit() const { return upper_->text(); }

// Both limits pass through unchanged when the chosen type needs no range.
QCoro::Task<std::optional<MatchChoice>> askMatchType(QWidget* parent, SearchFieldType field,
                                                     MatchType current, QString lowerLimit,
                                                     QString upperLimit) {
    auto* window = new MatchTypeWindow(parent, field, current);
    window->setWindowModality(Qt::WindowModal);
    window->open();
    const int result = co_await qCoro(window, &QDialog::finished);
    // Read before deleteLater, while the window still exists.
    const MatchType match = window->chosen();
    window->deleteLater();
    if (result != QDialog::Accepted) co_return std::nullopt;
    MatchChoice choice{match, lowerLimit, upperLimit};
    if (!needsUpperLimit(match)) co_return choice;

    auto* limits = new UpperLimitWindow(parent, lowerLimit, upperLimit);
    limits->setWindowModality(Qt::WindowModal);
    limits->open();
    const int limited = co_await qCoro(limits, &QDialog::finished);
    // Read even after Cancel, but then thrown away by the check below.
    choice.lowerLimit = limits->lowerLimit();
    choice.upperLimit = limits->upperLimit();
    limits->deleteLater();
    if (limited != QDialog::Accepted) co_return std::nullopt;
    co_return choice;
}

}  // namespace chronoly
