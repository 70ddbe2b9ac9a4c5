#pragma once
// The "&OK" and "Cancel" row of the small record forms, below their tabs.

#include <QDialog>
#include <QPushButton>

namespace chronoly {

struct FormButtons {
    QPushButton* ok;      // the default button, object name "okButton"
    QPushButton* cancel;  // rejects the form, object name "cancelButton"
};

// Lays `content` out in `form` above the two buttons.
FormButtons addFormButtons(QDialog& form, QWidget* content);

}  // namespace chronoly
