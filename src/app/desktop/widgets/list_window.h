#pragma once
// What every list window over a PagedList does around its list: one
// command at a time (a form or message over the window), the list read
// again after a form (rebuilt on the record the form left when it
// completed, else the same page shown again), warning 35 naming the table
// when a read fails and then the window closes, the list shown again
// whenever the window gets the focus back, and the placement saved under
// the window's section when it closes.

#include <QCoroTask>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/desktop/widgets/paged_list.h"
#include "runtime/task.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QPushButton;

namespace chronoly {

class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(QWidget* parent, RecordStore& store, Table& table, const char* section);

    // Fills the list for the first time, once the window is shown.
    virtual void start() = 0;
    PagedList& list() { return *list_; }
    // One command at a time; false while another runs.
    bool busy() const { return busy_; }
    const char* section() const { return section_; }

public slots:
    void done(int result) override;

protected:
    // The list, once built; its read failures close the window.
    void setList(PagedList* list);
    // Runs `command` unless another one is under way or the window closes.
    void run(Task<void> command);
    // The highlighted record as stored now (another copy may have changed
    // it); after warning 35 and the list shown again, none.
    Task<std::optional<Record>> highlighted();
    // After a form: completed, the list is rebuilt on the record stored at
    // `position`; otherwise the page is shown again. The focus goes back to
    // the list.
    void formReturned(FormResponse response, const std::string& position);
    void changeEvent(QEvent* event) override;
    // A button of the window's row that Enter does not press.
    QPushButton* commandButton(const char* text, const char* name);
    // The window's row of buttons: the commands on the left, "Cl&ose" on
    // the right.
    static QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> commands, QPushButton* close);
    // Said before the placement is saved, e.g. column widths.
    virtual void closing() {}
    // The table as warning 35 names it; its declared name unless told.
    void nameTableAs(std::string name) { tableName_ = std::move(name); }

    RecordStore& store_;
    Table& table_;

private:
    void readFailed();

    const char* section_;
    std::string tableName_;
    PagedList* list_ = nullptr;
    bool busy_ = false;
    bool closing_ = false;
};

// Shows `window` where its placement under its section left it: over its
// parent, window-modal, when it has one, else beside the frame. Then fills
// its list, tells `shown` and waits until it closes. The caller deletes it
// later (it may be finishing from inside one of its own buttons' signals).
QCoro::Task<void> showUntilClosed(ListWindow* window, std::function<void(QWidget*)> shown = {});

}  // namespace chronoly
