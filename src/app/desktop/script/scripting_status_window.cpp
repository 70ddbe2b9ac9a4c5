/*
 * Shows, in a window of its own, the script steps waiting in the ScriptQueue and the window list
 * returned by the lastWindowList callback, both read again every kRefreshMilliseconds. On each
 * tick refresh() formats every row through the column pictures and hands it to showRows, which
 * rebuilds a list only when its text differs from what it shows. The timer belongs to the window
 * and is stopped in closeEvent, where the placement is saved; open() restores it.
 */
#include "app/desktop/script/scripting_status_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/widgets/widget_placement.h"
#include "runtime/picture.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// The pictures the columns are shown in.
struct Columns {
    // Parsed once, the first time columns() is called, and shared by every refresh after that.
    Picture handle = *Picture::fromToken("@n10");
    Picture title = *Picture::fromToken("@s124");
    Picture step = *Picture::fromToken("@n13");
    Picture action = *Picture::fromToken("@s27");
    Picture keystrokes = *Picture::fromToken("@s80");
    Picture seconds = *Picture::fromToken("@n5");
};

const Columns& columns() {
    // A function-local static, built on first use and then reused.
    static const Columns kColumns;
    return kColumns;
}

QString number(const Picture& picture, long long value) {
    return QString::fromStdString(formatNumber(picture, value));
}

QString text(const Picture& picture, const std::string& value) {
    // Text goes through the picture first and then through displayText.
    return displayText(formatText(picture, value));
}

QTreeWidget* listOf(const char* name, const QStringList& headings, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The pictures pad numbers with blanks; a fixed pitch lines them up.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    list->setFont(font);
    list->header()->setStretchLastSection(true);
    return list;
}

// Rows equal to those shown leave the list untouched, so a queue that did not change between ticks
// keeps the user's selection and scroll position. Otherwise the list is cleared, refilled in one
// call, and `shown` takes the new rows for the next comparison.
void showRows(QTreeWidget& list, std::vector<QStringList>& shown, std::vector<QStringList> rows) {
    if (rows == shown) return;
    list.clear();
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : rows) items.append(new QTreeWidgetItem(row));
    list.addTopLevelItems(items);
    shown = std::move(rows);
}

}  // namespace

SystemInfo::SystemInfo(const ScriptQueue& queue,
                       std::function<std::vector<DesktopWindow>()> lastWindowList, QWidget* parent)
    : QWidget(parent, Qt::Window), queue_(queue), lastWindowList_(std::move(lastWindowList)) {
    setObjectName("scriptingStatusWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Scripting Status");
    resize(720, 460);

    windows_ = listOf("windowList", {"Handle", "Title"}, this);
    scripts_ =
        listOf("scriptList", {"ID", "Sequence", "Action", "Keystrokes", "Seconds To Wait"}, this);
    // Both lists got the same fixed-pitch font from listOf, so one set of metrics serves both.
    const QFontMetrics metrics(windows_->font());
    auto widthOf = [&metrics](int characters) {
        // The width of characters + 2 zeros: widthOf(10) is the width of twelve zeros. The last
        // column of each list stretches, so it gets no width.
        return metrics.horizontalAdvance(QString(characters + 2, '0'));
    };
    windows_->setColumnWidth(0, widthOf(10));
    scripts_->setColumnWidth(0, widthOf(13));
    scripts_->setColumnWidth(1, widthOf(13));
    scripts_->setColumnWidth(2, widthOf(27));
    scripts_->setColumnWidth(3, widthOf(40));
    windowCount_ = new QLabel(this);
    windowCount_->setObjectName("windowCount");
    scriptCount_ = new QLabel(this);
    scriptCount_->setObjectName("scriptCount");
    auto* ok = new QPushButton("&Ok", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);

    auto* windowHeading = new QHBoxLayout;
    windowHeading->addWidget(new QLabel("Active Tasks", this));
    windowHeading->addStretch();
    windowHeading->addWidget(windowCount_);
    auto* scriptHeading = new QHBoxLayout;
    scriptHeading->addWidget(new QLabel("Scripts", this));
    scriptHeading->addStretch();
    scriptHeading->addWidget(scriptCount_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(windowHeading);
    layout->addWidget(windows_);
    layout->addLayout(scriptHeading);
    layout->addWidget(scripts_);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMilliseconds);
    connect(timer_, &QTimer::timeout, this, &SystemInfo::refresh);
    timer_->start();
    // Called once here so the lists are filled before the first tick.
    refresh();
}

void SystemInfo::open() {
    // Shown before the placement is restored, and then brought in front of other windows.
    show();
    restorePlacement(*this, kSystemInfoSection);
    raise();
    activateWindow();
}

void SystemInfo::refresh() {
    const std::vector<DesktopWindow> windows =
        lastWindowList_ ? lastWindowList_() : std::vector<DesktopWindow>{};
    const std::vector<ScriptQueueEntry> entries = queue_.snapshot();
    // The counts are set on every tick; only the lists are compared first.
    windowCount_->setText(QString::number(windows.size()) + " Active Tasks");
    scriptCount_->setText(QString::number(entries.size()) + " Script Items");

    const Columns& c = columns();
    std::vector<QStringList> windowRows;
    for (const DesktopWindow& window : windows) {
        windowRows.push_back({number(c.handle, window.handle), text(c.title, window.title)});
    }
    showRows(*windows_, shownWindows_, std::move(windowRows));

    std::vector<QStringList> scriptRows;
    for (const ScriptQueueEntry& entry : entries) {
        const Record& step = entry.step;
        scriptRows.push_back(
            {number(c.step, step.number(scr::Id)), number(c.step, step.number(scr::Sequence)),
             text(c.action, step.text(scr::Action)), text(c.keystrokes, step.text(scr::Keystrokes)),
             number(c.seconds, step.number(scr::SecondsToWait))});
    }
    showRows(*scripts_, shownScripts_, std::move(scriptRows));
}

void SystemInfo::closeEvent(QCloseEvent* event) {
    // Stopped first, so no tick runs while the window closes; accepting the event then lets
    // WA_DeleteOnClose delete it.
    timer_->stop();
    savePlacement(*this, kSystemInfoSection);
    event->accept();
}

}  // namespace chronoly
