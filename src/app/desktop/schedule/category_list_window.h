#pragma once
// The two lists of the Categories table in CAT:KEYCATEGORY order:
//   BrowseCategories ("Categories"): "&Add", "&Change", "&Delete" through
//     the category form, " &Schedule" for the highlighted category's tasks,
//     "Cl&ose";
//   SelectCategories ("Select a Category"): a pick list; "&Select", a
//     double click or Enter on a row ends it with that category.
//
// The browser is a window of its own beside the frame; the pick list opens
// window-modal over the schedule browser.

#include <QCoroTask>
#include <optional>
#include <string>

#include "app/desktop/schedule/browser_parts.h"
#include "app/desktop/widgets/list_window.h"

class QPushButton;

namespace chronoly {

// Shows "Categories" until the user closes it, with Categories and
// Schedule held open meanwhile.
QCoro::Task<void> runBrowseCategories(BrowserParts parts);

// "Select a Category": the picked category, or none when closed without
// one. REQUIRES: `store` outlives the call.
QCoro::Task<std::optional<std::string>> runSelectCategories(QWidget* parent, RecordStore& store);

class CategoryListWindow final : public ListWindow {
    Q_OBJECT
public:
    enum class Mode { Browse, Select };
    // `parts` is needed by the browser only.
    CategoryListWindow(QWidget* parent, RecordStore& store, Mode mode,
                       const BrowserParts* parts = nullptr);

    void start() override;
    Mode mode() const { return mode_; }
    // The category picked by "&Select", once picked.
    const std::optional<std::string>& picked() const { return picked_; }

    void addCategory();
    void changeCategory();
    void deleteCategory();
    // " &Schedule": the highlighted category's tasks, over this window.
    void showSchedule();
    void select();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Task<void> edit(FormRequest request);
    Task<void> browseSchedule();
    void menuChosen(const std::string& item);

    Mode mode_;
    const BrowserParts* parts_;
    std::optional<std::string> picked_;
};

}  // namespace chronoly
