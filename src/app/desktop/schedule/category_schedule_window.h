#pragma once
// "Browse Schedule by Category" (BrowseSCH:KeyCategory): the tasks of one
// category, in any letter case, in SCH:KEYCATEGORY order, captioned
// "Browse Schedule for " and the category. "&Add", "&Change" and
// "&Delete" go through the schedule form; a new task is always in the
// browsed category.
//
// Called by the category browser for its highlighted category, window-modal
// over it, and awaited.

#include <QCoroTask>
#include <string>

#include "app/desktop/schedule/task_list_window.h"

namespace chronoly {

QCoro::Task<void> runCategorySchedule(QWidget* parent, BrowserParts parts, std::string category);

class CategoryScheduleWindow final : public TaskListWindow {
    Q_OBJECT
public:
    CategoryScheduleWindow(QWidget* parent, BrowserParts parts, std::string category);

    void start() override;
    void addTask();
    void changeTask();
    void deleteTask();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void menuChosen(const std::string& item);

    std::string category_;
};

}  // namespace chronoly
