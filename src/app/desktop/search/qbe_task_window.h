#pragma once
// The question a search asks once its criteria are taken (QBETASK_$WINDOW):
// step through the matches for editing, select them all, unselect them all,
// or not search after all. Opened window-modal over the search window and
// awaited.
//
//   const std::optional<SearchAction> action = co_await askSearchAction(this);

#include <QCoroTask>
#include <QDialog>
#include <optional>

#include "search/scan_plan.h"

namespace chronoly {

// Nothing for "&Cancel" or a closed window.
QCoro::Task<std::optional<SearchAction>> askSearchAction(QWidget* parent);

class QbeTaskWindow final : public QDialog {
    Q_OBJECT
public:
    explicit QbeTaskWindow(QWidget* parent);
    const std::optional<SearchAction>& chosen() const { return chosen_; }

private:
    std::optional<SearchAction> chosen_;
};

}  // namespace chronoly
