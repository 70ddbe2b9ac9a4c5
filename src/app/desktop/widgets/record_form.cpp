#include "app/desktop/widgets/record_form.h"

#include "app/desktop/widgets/widget_placement.h"

namespace chronoly {

QCoro::Task<RecordFormResult> deleteWithoutForm(RecordStore& store, FormKind kind, Record record) {
    FormSave save(store, std::move(kind), FormRequest::Delete, record);
    const FormOutcome outcome = co_await save.confirm(record);
    co_return RecordFormResult{outcome.response, {}};
}

void openForm(QDialog& form, const char* section) {
    form.setWindowModality(Qt::WindowModal);
    form.open();
    restorePlacement(form, section);
}

}  // namespace chronoly
