/*
 * Puts a form's content above an OK/Cancel row. OK is the default button, so Enter presses it;
 * Cancel is wired to reject, and OK is returned unconnected for the caller to wire.
 */
#include "app/desktop/widgets/form_buttons.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace chronoly {

FormButtons addFormButtons(QDialog& form, QWidget* content) {
    auto* buttons = new QDialogButtonBox(&form);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancelButton");
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(content);
    layout->addWidget(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    return {ok, cancel};
}

}  // namespace chronoly
