/*
 * A one-tab form that edits one category name. The entry's text is copied into the record on OK
 * and saved; when the save leaves the form open, the record's text is shown again and selected for
 * another try. runUpdateCategories chooses among deleting without a form, inserting a blank
 * category, or editing the given one.
 */
#include "app/desktop/schedule/update_categories_form.h"

#include <QCoroSignal>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/desktop/widgets/form_buttons.h"
#include "app/desktop/widgets/record_text.h"
#include "app/desktop/widgets/widget_placement.h"
#include "schedule/category_lists.h"
#include "store/layout/tables.h"

namespace chronoly {

UpdateCategoriesForm::UpdateCategoriesForm(QWidget* parent, RecordStore& store, FormRequest request,
                                           Record category)
    : RecordForm(parent, store, categoryFormKind(store, category.text(cat::Category)), request,
                 category, kUpdateCategoriesSection) {
    setObjectName("UPDATECATEGORIES$QUICKWINDOW");
    setWindowTitle(QString::fromStdString(categoryFormCaption(request)));

    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(tabs);
    tabs->addTab(general, "General");
    entry_ = new QLineEdit(general);
    entry_->setObjectName("categoryEntry");
    // The entry holds no more characters than the categories table's field allows.
    entry_->setMaxLength(static_cast<int>(categoriesTable().fields[cat::Category].size));
    // About 22 average characters wide.
    entry_->setMinimumWidth(entry_->fontMetrics().averageCharWidth() * 22);
    entry_->setAccessibleName("Category:");
    auto* label = new QLabel("&Category:", general);
    label->setBuddy(entry_);
    auto* form = new QFormLayout(general);
    form->addRow(label, entry_);

    const FormButtons buttons = addFormButtons(*this, tabs);
    connect(buttons.ok, &QPushButton::clicked, this, [this] {
        // busy_ keeps a second OK from starting another save while one runs; the coroutine runs
        // detached from the click.
        if (!busy_) startDetached(confirm());
    });
    // Fills the entry from the record passed in, which is blank for an insert.
    showText(entry_, record_, cat::Category);
}

Task<void> UpdateCategoriesForm::confirm() {
    takeText(entry_, record_, cat::Category);
    const bool closed = co_await save();
    // Once the form has closed, its widgets must not be touched again.
    if (closed) co_return;
    // A duplicate name, or another copy's version now shown: back to the entry.
    showText(entry_, record_, cat::Category);
    entry_->setFocus(Qt::OtherFocusReason);
    // Selected so that typing replaces the rejected name.
    entry_->selectAll();
}

QCoro::Task<RecordFormResult> runUpdateCategories(QWidget* parent, RecordStore& store,
                                                  FormRequest request, Record category) {
    if (request == FormRequest::Delete) {
        FormKind kind = categoryFormKind(store, category.text(cat::Category));
        // A delete opens no window; the form kind still comes from the category's name.
        co_return co_await deleteWithoutForm(store, std::move(kind), std::move(category));
    }
    // An insert ignores the record passed in and starts from an empty categories record.
    if (request == FormRequest::Insert) category = Record(categoriesTable());
    auto* window = new UpdateCategoriesForm(parent, store, request, std::move(category));
    openForm(*window);
    // The entry is focused once the form is open; the call then waits until the form closes.
    window->entry()->setFocus(Qt::OtherFocusReason);
    co_return co_await formClosed(window);
}

}  // namespace chronoly
