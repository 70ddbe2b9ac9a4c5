/*
 * Builds and drives the search-by-example window over the schedule form's own field groups.
 * addIndicators pairs each searchable control with a MatchTypeIndicator and records it in fields_.
 * Each Field holds the control's match type and upper limit, which right clicks and "&Search Type"
 * change through choosingMatchType. Every asynchronous action goes through run(), whose busy_ flag
 * lets one action run at a time and keeps done() from closing the window under it. beginning()
 * turns the shown values plus each non-ignored field into SearchCriteria and hands them to
 * ScheduleSearch. showRecord, with showing_ set, displays a match or the typed criteria without
 * counting as typing.
 */
#include "app/desktop/search/search_schedule_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/desktop/search/match_type_indicator.h"
#include "app/desktop/search/match_type_window.h"
#include "app/desktop/search/qbe_task_window.h"
#include "app/desktop/widgets/calendar_window.h"
#include "app/desktop/widgets/date_time_entry.h"
#include "app/desktop/widgets/message_box_prompter.h"
#include "app/desktop/widgets/widget_placement.h"
#include "schedule/task_records.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

constexpr const char* kCaption = "Search the Schedule";

// Puts `indicator` right of `control`, where the control stood in its
// layout.
void placeBeside(QWidget* control, QWidget* indicator) {
    // The pair widget takes the control's slot in the holder's layout, and the control moves into
    // the pair's row.
    QWidget* holder = control->parentWidget();
    auto* pair = new QWidget(holder);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the layout item that held the control; the item is deleted, but the
    // control itself is re-added below.
    delete holder->layout()->replaceWidget(control, pair);
    row->addWidget(control, 1);
    row->addWidget(indicator);
}

}  // namespace

// The initializer order follows the member declarations: progress_ is built before tags_ and
// search_, which take it by reference.
SearchScheduleWindow::SearchScheduleWindow(QWidget* parent, TaskWindowParts parts)
    : QDialog(parent),
      parts_(parts),
      progress_(this),
      tags_(parts.store, progress_),
      search_({parts.store, tags_, progress_}),
      typed_(scheduleTable()) {
    setObjectName("SearchSchedule");
    setWindowTitle(kCaption);

    auto* taskPage = new QWidget;
    taskPage->setObjectName("taskPage");
    pages_.type = new TaskTypeChoice(true, taskPage);
    pages_.category = new CategoryFields(taskPage);
    pages_.command = new CommandFields(QString(), taskPage);
    pages_.command->setActionsShown(false);
    pages_.message = new MessageFields(taskPage);
    auto* taskLayout = new QGridLayout(taskPage);
    taskLayout->addWidget(pages_.type, 0, 0);
    taskLayout->addWidget(pages_.category, 0, 1);
    taskLayout->addWidget(pages_.command, 1, 0, 1, 2);
    taskLayout->addWidget(pages_.message, 2, 0, 1, 2);
    taskLayout->setColumnStretch(1, 1);
    taskLayout->setRowStretch(2, 1);
    pages_.when = new WhenFields;
    pages_.advanced = new AdvancedFields;
    pages_.advanced->setActionsShown(false);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("searchTabs");
    tabs_->addTab(taskPage, "&Task");
    tabs_->addTab(pages_.when, "&When");
    tabs_->addTab(pages_.advanced, "&Advanced");

    searchType_ = new QPushButton("&Search Type", this);
    searchType_->setObjectName("searchTypeButton");
    searchType_->setToolTip("Comparison Operator");
    searchType_->setAutoDefault(false);
    begin_ = new QPushButton("&Begin Search", this);
    begin_->setObjectName("beginSearchButton");
    begin_->setDefault(true);
    auto* close = new QPushButton("Cl&ose", this);
    close->setObjectName("closeButton");
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(searchType_);
    buttons->addWidget(begin_);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hintLabel("This process allows you to select/unselect", this));
    layout->addWidget(hintLabel("schedule items based on certain criteria.", this));
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    // This runs after the layout is complete, because placeBeside needs each control already in
    // its parent's layout.
    addIndicators();
    resize(720, 560);

    connect(searchType_, &QPushButton::clicked, this, &SearchScheduleWindow::searchType);
    connect(begin_, &QPushButton::clicked, this, &SearchScheduleWindow::beginSearch);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Focus changes are watched application-wide, so that moving between fields updates which
    // field "&Search Type" acts on.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
    connect(pages_.when, &WhenFields::pickNextDate, this, [this] { run(pickingDate(false)); });
    connect(pages_.when, &WhenFields::pickWarningDate, this, [this] { run(pickingDate(true)); });
}

void SearchScheduleWindow::addIndicators() {
    QList<FieldControl> controls = pages_.type->fieldControls();
    for (const auto& group : {pages_.category->fieldControls(), pages_.command->fieldControls(),
                              pages_.message->fieldControls(), pages_.when->fieldControls(),
                              pages_.advanced->fieldControls()}) {
        controls += group;
    }
    for (const FieldControl& control : controls) {
        // The memo is searched as kMessageField, whatever field its control reports.
        const int field = control.memo ? kMessageField : control.field;
        const std::optional<SearchFieldType> type = searchFieldType(field);
        // A control with no search field type gets no indicator and cannot be searched.
        if (!type) continue;
        auto* indicator = new MatchTypeIndicator(this, control.name);
        indicator->setObjectName(control.control->objectName() + "MatchType");
        placeBeside(control.control, indicator);
        // Away from its label, an entry no longer takes its name from it.
        if (!qobject_cast<QAbstractButton*>(control.control) &&
            control.control->accessibleName().isEmpty()) {
            control.control->setAccessibleName(control.name);
        }
        // Each field starts as Ignore, so a search uses only the fields the user has typed into or
        // set.
        fields_.push_back(Field{control, field, *type, MatchType::Ignore, {}, indicator});
    }
    // The connections are made only after fields_ is complete, and the lambdas capture an index
    // rather than a pointer, which push_back could invalidate.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const auto entered = [this, i] { fieldEntered(i); };
        for (QWidget* part : fields_[i].control.parts) {
            part->installEventFilter(this);
            // Any change, however made (typing, a click, a screen reader's
            // toggle), except the window's own showing of a record.
            if (auto* line = qobject_cast<QLineEdit*>(part)) {
                connect(line, &QLineEdit::textChanged, this, entered);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(part)) {
                connect(memo, &QPlainTextEdit::textChanged, this, entered);
            } else if (auto* list = qobject_cast<QComboBox*>(part)) {
                connect(list, &QComboBox::currentIndexChanged, this, entered);
            } else if (auto* button = qobject_cast<QAbstractButton*>(part)) {
                connect(button, &QAbstractButton::toggled, this, entered);
            }
        }
        // Filtering the control as well as its parts lets a right click on either one open the
        // match-type window.
        fields_[i].control.control->installEventFilter(this);
    }
}

Task<void> SearchScheduleWindow::pickingDate(bool warning) {
    // The window may be gone when the calendar returns, so this pointer is checked after the
    // await.
    const QPointer<SearchScheduleWindow> alive(this);
    DateTimeEntry* entry = warning ? pages_.when->warningDate() : pages_.when->nextDate();
    // An empty entry is shown to the calendar as day 0.
    const DayCount shown = static_cast<DayCount>(entry->value().value_or(0));
    // No task: every day can be picked. The caption is named before the
    // await (GCC 12 may destroy a temporary built inside it twice).
    const QString caption;
    const DayCount day =
        co_await calendar(this, shown, caption, CalendarMode::None, nullptr, parts_.clock);
    // Zero, taken here as no day picked, and an unchanged day leave the entry untouched, so
    // neither triggers the entry's change signal.
    if (!alive || day == 0 || day == shown) co_return;
    entry->setValue(day);
}

Task<bool> SearchScheduleWindow::start() {
    // The remembered criteria, blank at first, are shown before the await, so the form is filled
    // while the categories load.
    showRecord(typed_);
    std::optional<std::vector<std::string>> names = co_await readCategoryNames(parts_.store);
    if (!names) {
        reject();
        co_return false;
    }
    Record blank(scheduleTable());
    // With showing_ set, filling the category list does not count as typing into the category
    // field.
    showing_ = true;
    pages_.category->setCategories(chooseCategory(std::move(*names), blank));
    showing_ = false;
    pages_.type->firstChoice()->setFocus(Qt::OtherFocusReason);
    co_return true;
}

// The first field with that number decides; an unsearched field reads as Ignore.
MatchType SearchScheduleWindow::matchType(int field) const {
    for (const Field& f : fields_) {
        if (f.field == field) return f.match;
    }
    return MatchType::Ignore;
}

std::optional<int> SearchScheduleWindow::selectedField() const {
    if (!selected_) return std::nullopt;
    return fields_[*selected_].field;
}

void SearchScheduleWindow::fieldEntered(std::size_t index) {
    Field& f = fields_[index];
    // Only the first real edit of an ignored field sets a default. A match type already chosen
    // stays, and displaying a record never sets one.
    if (showing_ || f.match != MatchType::Ignore) return;
    f.match = defaultMatchType(f.type);
    f.indicator->showMatchType(f.match);
}

void SearchScheduleWindow::focusMoved(QWidget* now) {
    // Only a control of this window's pages selects or unselects a field:
    // the buttons, a dialog over the window or another window leave the
    // selection as it was.
    if (!now || !tabs_->isAncestorOf(now)) return;
    // A page control that belongs to no field clears the selection. When several fields own the
    // same widget, the last one wins.
    selected_.reset();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldControl& c = fields_[i].control;
        if (c.control == now || c.parts.contains(now)) selected_ = i;
    }
}

bool SearchScheduleWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every other event goes on to the dialog's own handling.
    if (event->type() != QEvent::ContextMenu) return QDialog::eventFilter(watched, event);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldControl& c = fields_[i].control;
        if (c.control != watched && !c.parts.contains(static_cast<QWidget*>(watched))) continue;
        // During an edit run the fields are read-only, so the menu is swallowed without opening
        // the match-type window.
        if (!editing()) {
            selected_ = i;
            run(choosingMatchType(i));
        }
        // The event is consumed in both cases, so the control's own context menu never appears.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SearchScheduleWindow::run(Task<void> action) {
    // A second action started while one runs is dropped, not queued.
    if (busy_) return;
    busy_ = true;
    const QPointer<SearchScheduleWindow> self(this);
    // The completion callback clears busy_ only if the window still exists.
    startDetached(std::move(action), [self] {
        if (self) self->busy_ = false;
    });
}

Task<void> SearchScheduleWindow::say(const char* text) {
    MessageBoxPrompter prompter(this);
    const Message message{kCaption, text, MessageIcon::Exclamation, button::kOk, button::kOk};
    co_await prompter.ask(message);
}

void SearchScheduleWindow::searchType() {
    // In an edit run this button is "&Edit This": it returns the shown match as the window's
    // result.
    if (editing()) {
        // "&Edit This": the window closes with the task shown.
        if (busy_) return;
        const std::optional<Record>& match = search_.lastScan()->match();
        chosen_ = match;
        // The run is ended before accept, so the window closes without a search in progress.
        search_.endRun();
        accept();
        return;
    }
    if (selected_) {
        run(choosingMatchType(*selected_));
    } else {
        run(say("You must select a data field first!"));
    }
}

Task<void> SearchScheduleWindow::choosingMatchType(std::size_t index) {
    const QPointer<SearchScheduleWindow> alive(this);
    Field& f = fields_[index];
    auto* line = qobject_cast<QLineEdit*>(f.control.control);
    // Only a line edit offers its text as the lower limit; other controls pass an empty string.
    const QString lower = line ? line->text().trimmed() : QString();
    const std::optional<MatchChoice> choice =
        co_await askMatchType(this, f.type, f.match, lower, f.upperLimit);
    if (!alive || !choice) co_return;
    // A ranged match needs an upper limit that criterionFor accepts. If it is refused, the window
    // beeps and nothing is changed, not even the lower limit.
    if (needsUpperLimit(choice->match)) {
        const std::string upper = choice->upperLimit.toStdString();
        if (!criterionFor(f.field, choice->match, upper)) {
            QApplication::beep();
            co_return;
        }
        // Writing the lower limit into the line emits textChanged, but fieldEntered leaves the
        // field alone because its match is no longer Ignore.
        if (line) line->setText(choice->lowerLimit);
        f.upperLimit = choice->upperLimit;
    }
    f.match = choice->match;
    f.indicator->showMatchType(f.match);
    f.control.control->setFocus(Qt::OtherFocusReason);
}

// The same button starts a search or steps to the next match, depending on whether an edit run is
// under way.
void SearchScheduleWindow::beginSearch() { run(editing() ? findingNext() : beginning()); }

bool SearchScheduleWindow::takeFields(Record& typed) {
    pages_.type->take(typed);
    pages_.category->take(typed);
    pages_.command->take(typed);
    pages_.advanced->take(typed);
    // The first four groups are always taken. Because && short-circuits, the When fields are taken
    // only when the message fits.
    return pages_.message->take(typed) && pages_.when->take(typed);
}

Task<void> SearchScheduleWindow::beginning() {
    const QPointer<SearchScheduleWindow> alive(this);
    Record typed(scheduleTable());
    if (!takeFields(typed)) co_return;
    // The typed values are kept even if the search later finds nothing, so showCriteria can put
    // them back.
    typed_ = typed;
    SearchCriteria criteria(typed);
    for (const Field& f : fields_) {
        if (f.match == MatchType::Ignore) continue;
        const std::string upper = f.upperLimit.toStdString();
        // A field whose match and upper limit give no criterion is skipped silently rather than
        // stopping the search.
        if (std::optional<FieldCriterion> c = criterionFor(f.field, f.match, upper)) {
            criteria.setField(std::move(*c));
        }
    }
    // Example: with every field left at Ignore, nothing is added here, so the message shows and
    // nothing is asked.
    if (criteria.fields.empty()) {
        co_await say("You must specify at least one search field!");
        co_return;
    }
    const std::optional<SearchAction> action = co_await askSearchAction(this);
    if (!alive || !action) co_return;
    if (*action == SearchAction::Edit) {
        // Edit shows the first match and enters the edit run; "&Find Next" then continues with
        // nextMatch.
        const std::optional<Record> found = co_await search_.firstMatch(criteria);
        if (!alive) co_return;
        if (found) {
            showMatch(*found);
        } else {
            showCriteria();
        }
        co_return;
    }
    // Select and Unselect mark every match in one pass and report how many there were.
    const std::uint32_t found = co_await search_.markMatches(criteria, *action);
    if (!alive) co_return;
    if (found > 0) {
        // done() would return early while busy_ is set. After this, run's completion callback
        // finds the window gone or simply clears the flag again.
        busy_ = false;  // the run is over: the window may close
        reject();
    } else {
        showCriteria();
    }
}

Task<void> SearchScheduleWindow::findingNext() {
    const QPointer<SearchScheduleWindow> alive(this);
    const std::optional<Record> found = co_await search_.nextMatch();
    if (!alive) co_return;
    if (found) {
        showMatch(*found);
    } else {
        showCriteria();
    }
}

void SearchScheduleWindow::showRecord(const Record& record) {
    // Every page is filled with showing_ set, so their change signals do not give fields default
    // match types.
    showing_ = true;
    pages_.type->show(record);
    pages_.category->show(record);
    pages_.command->show(record);
    pages_.message->show(record);
    pages_.when->show(record);
    pages_.advanced->show(record);
    showing_ = false;
}

void SearchScheduleWindow::showMatch(const Record& task) {
    showRecord(task);
    // The pages are disabled while a match is shown, and the two buttons switch meaning.
    setEditRun(true);
    begin_->setFocus(Qt::OtherFocusReason);
}

void SearchScheduleWindow::showCriteria() {
    showRecord(typed_);
    setEditRun(false);
}

void SearchScheduleWindow::setEditRun(bool on) {
    // A match is shown, not edited: its fields are read-only.
    for (QWidget* page :
         std::initializer_list<QWidget*>{pages_.type, pages_.category, pages_.command,
                                         pages_.message, pages_.when, pages_.advanced}) {
        page->setEnabled(!on);
    }
    searchType_->setText(on ? "&Edit This" : "&Search Type");
    begin_->setText(on ? "&Find Next" : "&Begin Search");
}

void SearchScheduleWindow::done(int result) {
    // A dialog or a search over the window answers first.
    if (busy_) return;
    search_.endRun();
    // The placement is saved only while the window is visible.
    if (isVisible()) savePlacement(*this, kSearchScheduleSection);
    QDialog::done(result);
}

QCoro::Task<std::optional<Record>> runSearchSchedule(QWidget* parent, TaskWindowParts parts) {
    auto* window = new SearchScheduleWindow(parent, parts);
    window->setWindowModality(Qt::WindowModal);
    window->open();
    // The placement is restored after open() has shown the window.
    restorePlacement(*window, kSearchScheduleSection);
    // start() is detached rather than passed through run(), so busy_ is not set while the
    // categories load.
    startDetached(window->start());
    co_await qCoro(window, &QDialog::finished);
    // chosen() is empty unless "&Edit This" closed the window.
    const std::optional<Record> chosen = window->chosen();
    window->deleteLater();
    co_return chosen;
}

std::function<QCoro::Task<std::optional<Record>>(QWidget*)> scheduleSearchHook(
    TaskWindowParts parts) {
    // The lambda copies parts, so each search it opens gets the same parts.
    return [parts](QWidget* over) { return runSearchSchedule(over, parts); };
}

namespace {

// A tag service of the browser's own: its lookups answer at once and show
// no progress.
struct TagLookup {
    // The none member is declared before tags, so it is already built when tags is constructed
    // with it.
    explicit TagLookup(RecordStore& s) : tags(s, none) {}
    ImmediateProgressRunner none;
    TagService tags;
};

}  // namespace

MarkedTest scheduleTagTest(RecordStore& store) {
    // The shared pointer lets every copy of the returned test use one lookup, which lives as long
    // as any copy does.
    auto lookup = std::make_shared<TagLookup>(store);
    return [lookup](const Record& task) {
        // A task without an origin has no record number, so it never counts as tagged.
        return task.origin() &&
               lookup->tags.isTaggedNow(kScheduleTags, task.origin()->recordNumber);
    };
}

MarkWalk scheduleTagWalk(RecordStore& store) {
    auto lookup = std::make_shared<TagLookup>(store);
    // most is passed straight through to taggedNow as its limit.
    return [lookup](std::size_t most) { return lookup->tags.taggedNow(kScheduleTags, most); };
}

}  // namespace chronoly
