#pragma once
// "Search the Schedule" (SearchSchedule): a search by example laid out as
// the schedule form, on the tabs "&Task", "&When" and "&Advanced", with the
// form's own field groups. Beside each searchable field an indicator shows
// how the field is compared; a right click on the field, or "&Search Type"
// after selecting it, changes that in the match-type window, and typing a
// value into an ignored field gives it its default match type.
//
// "&Begin Search" takes the values shown as the criteria and asks what to
// do; ScheduleSearch then does it. An edit run shows each match in the
// fields, read-only, with "&Edit This" and "&Find Next" in place of the two
// buttons; "&Edit This" closes the window with that task. A select or
// unselect run that found something closes the window; a run that found
// nothing leaves the criteria shown.
//
// Opened window-modal over the schedule browser and awaited:
//
//   const std::optional<Record> found = co_await runSearchSchedule(this, parts);

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "app/desktop/schedule/task_editor.h"
#include "app/desktop/search/progress_window.h"
#include "schedule/schedule_browser.h"
#include "search/schedule_search.h"
#include "search/tag_service.h"

class QPushButton;
class QTabWidget;

namespace chronoly {

class MatchTypeIndicator;

inline constexpr const char* kSearchScheduleSection = "SearchSchedule";

// The task the user chose with "&Edit This", or none.
QCoro::Task<std::optional<Record>> runSearchSchedule(QWidget* parent, TaskWindowParts parts);

// The browser's hooks: "Search" opens this window, and the "Selected" tab
// lists the tasks tagged in the tag table, which the caller keeps open.
std::function<QCoro::Task<std::optional<Record>>(QWidget*)> scheduleSearchHook(
    TaskWindowParts parts);
MarkedTest scheduleTagTest(RecordStore& store);
MarkWalk scheduleTagWalk(RecordStore& store);

class SearchScheduleWindow final : public QDialog {
    Q_OBJECT
public:
    SearchScheduleWindow(QWidget* parent, TaskWindowParts parts);

    // Fills the category list; false after the store's warning when the
    // categories could not be read (the window is closing then).
    Task<bool> start();

    // "&Search Type", or "&Edit This" during an edit run.
    void searchType();
    // "&Begin Search", or "&Find Next" during an edit run.
    void beginSearch();

    // The task "&Edit This" chose.
    const std::optional<Record>& chosen() const { return chosen_; }
    bool editing() const { return search_.editing(); }
    MatchType matchType(int field) const;
    // The field "&Search Type" acts on, if any (for tests).
    std::optional<int> selectedField() const;
    const ScheduleSearch& search() const { return search_; }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        FieldControl control;
        int field;  // as the search names it (the memo is kMessageField)
        SearchFieldType type;
        MatchType match = MatchType::Ignore;
        QString upperLimit;
        MatchTypeIndicator* indicator = nullptr;
    };

    void addIndicators();
    void fieldEntered(std::size_t index);
    Task<void> pickingDate(bool warning);
    void focusMoved(QWidget* now);
    // Starts `action` unless another one is under way.
    void run(Task<void> action);
    Task<void> choosingMatchType(std::size_t index);
    Task<void> beginning();
    Task<void> findingNext();
    Task<void> say(const char* text);
    // Takes the values shown; false when one does not fit (beeped).
    bool takeFields(Record& typed);
    void showRecord(const Record& record);
    void showMatch(const Record& task);
    void showCriteria();
    void setEditRun(bool on);

    TaskWindowParts parts_;
    ProgressWindowRunner progress_;
    TagService tags_;
    ScheduleSearch search_;
    TaskPages pages_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* searchType_ = nullptr;
    QPushButton* begin_ = nullptr;
    std::vector<Field> fields_;
    std::optional<std::size_t> selected_;
    // The values typed, shown again when a search ends.
    Record typed_;
    std::optional<Record> chosen_;
    bool showing_ = false;
    bool busy_ = false;
};

}  // namespace chronoly
