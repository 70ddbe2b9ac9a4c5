/*
 * Shows a report's rendered pages in a dialog and lets the user page through them, resize the
 * thumbnail grid, zoom, and choose to print or leave. PreviewCanvas paints from two references,
 * the caller's page vector and the dialog's PreviewState, so it never copies pages. Every user
 * action, whether from the menus, toolbar, spin boxes, zoom popup or the two small dialogs, first
 * changes state_ and then calls refresh(). refresh() pushes the state back into the controls, the
 * status bar and the canvas size. runReportPreview opens the dialog window-modal, awaits its
 * finish and hands back its response, which becomes Completed only through Print. The page vector
 * must outlive the dialog, because both the dialog and the canvas hold it by reference.
 */
#include "app/desktop/reports/report_preview.h"

#include <QContextMenuEvent>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/desktop/widgets/menu_popup.h"
#include "reports/report_bands.h"
#include "reports/report_pages.h"

namespace chronoly {

// The pages as the state says: a grid of thumbnails, or one page zoomed.
class PreviewCanvas final : public QWidget {
public:
    // Both references are kept, not copied; in ReportPreview they refer to the caller's pages and
    // to the dialog's own state, which outlive this child widget. The gray window fill is what
    // shows between and around the white pages.
    PreviewCanvas(const std::vector<QPicture>& pages, const PreviewState& state, QWidget* parent)
        : QWidget(parent), pages_(pages), state_(state) {
        setObjectName("previewPages");
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(p);
    }
    // The rectangles the visible pages take, in order from the first shown.
    std::vector<QRectF> pageRects() const {
        std::vector<QRectF> rects;
        // The height-to-width ratio, used to give every page rectangle the page's proportions.
        const double aspect = kPageHeight / kPageWidth;
        // Zoomed, there is a single rectangle with 8-pixel margins that fills the widget's width;
        // refresh() sizes the canvas so that this rectangle fits, and the scroll area shows the
        // rest.
        if (state_.zoomed()) {
            rects.emplace_back(8, 8, width() - 16, (width() - 16) * aspect);
            return rects;
        }
        // Each grid cell gets an equal share of the widget. For example, a 700×600 widget with 2
        // across and 2 down gives 350×300 cells.
        const double cellW = static_cast<double>(width()) / state_.across();
        const double cellH = static_cast<double>(height()) / state_.down();
        for (int cell = 0; cell < state_.across() * state_.down(); ++cell) {
            // The loop stops at the first cell the state does not show, so fewer rectangles than
            // grid cells can come back, for instance on the last pages of a report.
            if (!state_.cellShown(cell)) break;
            const int col = cell % state_.across();
            const int row = cell / state_.across();
            // The page is fitted width-first inside an 8-pixel margin. If that is too tall, it is
            // fitted by height instead. With a 350×300 cell and an aspect of 1.5, w is 334 and h
            // is 501, which is more than 284, so h becomes 284, w becomes about 189.3, and the
            // page is centred at x ≈ 80.3 in its cell.
            double w = cellW - 16;
            double h = w * aspect;
            if (h > cellH - 16) {
                h = cellH - 16;
                w = h / aspect;
            }
            rects.emplace_back(col * cellW + (cellW - w) / 2, row * cellH + (cellH - h) / 2, w, h);
        }
        return rects;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const std::vector<QRectF> rects = pageRects();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // first() is 1-based, and rectangle i shows page first() − 1 + i. The bound check
            // stops painting when the grid reaches past the last page.
            const std::size_t page = static_cast<std::size_t>(state_.first() - 1) + i;
            if (page >= pages_.size()) break;
            p.fillRect(rects[i], Qt::white);
            p.setPen(Qt::black);
            p.drawRect(rects[i]);
            drawPage(p, pages_[page], rects[i]);
        }
    }

private:
    const std::vector<QPicture>& pages_;
    const PreviewState& state_;
};

namespace {

// The action is also added to the dialog itself, so its shortcut is active while the dialog has
// focus. The object name is what action() and refresh() look it up by, so renaming it breaks
// enabling Next and Previous.
QAction* addItem(QWidget* owner, QMenu* menu, const char* text, const char* name, const char* tip) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(name);
    action->setStatusTip(QString::fromUtf8(tip));
    action->setToolTip(QString::fromUtf8(tip));
    owner->addAction(action);
    return action;
}

// Range 1 to kMaxGrid. The toolbar's Across and Down boxes and the Change Display dialog share
// this helper, so they take the same limits.
QSpinBox* gridBox(const char* name, const char* tip, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, PreviewState::kMaxGrid);
    box->setToolTip(QString::fromUtf8(tip));
    return box;
}

}  // namespace

// The state is built from the page count only; the pages themselves stay with the caller and are
// reached through pages_.
ReportPreview::ReportPreview(const std::vector<QPicture>& pages, QWidget* parent)
    : QDialog(parent), pages_(pages), state_(static_cast<int>(pages.size())) {
    setObjectName("REPORTPREVIEW$PREVIEW:WINDOW");
    setWindowTitle("Report Preview");
    resize(720, 640);

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu("&File");
    QAction* print = addItem(this, file, "&Print", "printAction", "Print the report");
    QAction* exit = addItem(this, file, "E&xit", "exitAction", "Exit without printing the report");
    QMenu* view = bar->addMenu("&View");
    QAction* next = addItem(this, view, "&Next Page(s)", "nextAction",
                            "View the next page or pages of the report");
    QAction* previous = addItem(this, view, "&Previous Page(s)", "previousAction",
                                "View the next page or pages of the report");
    QAction* jump = addItem(this, view, "&Jump to a page", "jumpAction",
                            "Jump to a specific page of the report");
    QAction* display = addItem(this, view, "&Change Display", "displayAction",
                               "Change the number of pages displayed");
    QMenu* zoom = bar->addMenu("&Zoom");
    // Each zoom item is named "zoom<N>Action" after its enum value and captures its own zoom.
    // refresh() rebuilds the same name to set the check mark, so the two formats must match.
    for (const ZoomChoice& choice : zoomChoices()) {
        QAction* item = zoom->addAction(QString::fromUtf8(
            choice.menuText.data(), static_cast<qsizetype>(choice.menuText.size())));
        item->setObjectName(QStringLiteral("zoom%1Action").arg(static_cast<int>(choice.zoom)));
        item->setCheckable(true);
        addAction(item);
        const Zoom z = choice.zoom;
        connect(item, &QAction::triggered, this, [this, z] { setZoom(z); });
    }

    auto* tools = new QToolBar(this);
    tools->setObjectName("previewToolBar");
    QAction* printTool = tools->addAction("Print");
    printTool->setObjectName("printTool");
    printTool->setToolTip("Print this report");
    QAction* exitTool = tools->addAction("Exit");
    exitTool->setObjectName("exitTool");
    exitTool->setToolTip("Exit without printing the report");
    auto* zoomButton = new QToolButton(tools);
    zoomButton->setObjectName("zoomButton");
    zoomButton->setText("Zoom");
    zoomButton->setToolTip("Zoom in on a page of the report");
    tools->addWidget(zoomButton);
    page_ = new QSpinBox(tools);
    page_->setObjectName("pageBox");
    // At least 1, so a report with no pages still gives the spin box a valid range.
    page_->setRange(1, std::max(1, state_.pages()));
    page_->setToolTip(QString::fromStdString(state_.pageHelp()));
    page_->setStatusTip(page_->toolTip());
    page_->setAccessibleName("Page:");
    auto* pageLabel = new QLabel("&Page:", tools);
    pageLabel->setBuddy(page_);
    across_ = gridBox("acrossBox", "Select the number of thumbnails in a row", tools);
    across_->setAccessibleName("Across:");
    auto* acrossLabel = new QLabel("&Across:", tools);
    acrossLabel->setBuddy(across_);
    down_ = gridBox("downBox", "Select the number of thumbnails in a column", tools);
    down_->setAccessibleName("Down:");
    auto* downLabel = new QLabel("&Down:", tools);
    downLabel->setBuddy(down_);
    tools->addSeparator();
    tools->addWidget(pageLabel);
    tools->addWidget(page_);
    tools->addWidget(acrossLabel);
    tools->addWidget(across_);
    tools->addWidget(downLabel);
    tools->addWidget(down_);

    canvas_ = new PreviewCanvas(pages_, state_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("previewArea");
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Three status zones, and only the middle one stretches. refresh() fills zone 1 with the page
    // status and zone 3 with the zoom status. statusText() numbers them from 1.
    for (int zone = 0; zone < 3; ++zone) {
        status_[zone] = new QLabel(status);
        status_[zone]->setObjectName(QStringLiteral("statusZone%1").arg(zone + 1));
        status->addWidget(status_[zone], zone == 1 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(tools);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status);

    // Only Print sets Completed before accepting. Exit, Escape and closing the window all reject
    // and leave the default Cancelled response.
    const auto printed = [this] {
        response_ = FormResponse::Completed;
        accept();
    };
    connect(print, &QAction::triggered, this, printed);
    connect(printTool, &QAction::triggered, this, printed);
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    connect(exitTool, &QAction::triggered, this, &QDialog::reject);
    connect(next, &QAction::triggered, this, &ReportPreview::next);
    connect(previous, &QAction::triggered, this, &ReportPreview::previous);
    connect(jump, &QAction::triggered, this, [this] { jumpToPage(); });
    connect(display, &QAction::triggered, this, [this] { changeDisplay(); });
    connect(zoomButton, &QToolButton::clicked, this, [this, zoomButton] {
        popUpZoomMenu(zoomButton->mapToGlobal(QPoint(0, zoomButton->height())));
    });
    // refresh() calls setValue on these three boxes, which emits valueChanged. The refreshing_
    // flag stops those echoes from calling showPage or setGrid again and re-entering refresh()
    // with a half-updated display.
    connect(page_, &QSpinBox::valueChanged, this, [this](int page) {
        if (!refreshing_) showPage(page);
    });
    connect(across_, &QSpinBox::valueChanged, this, [this](int across) {
        // Only the changed dimension is taken from the box; the other comes from the current
        // state.
        if (!refreshing_) setGrid(across, state_.down());
    });
    connect(down_, &QSpinBox::valueChanged, this, [this](int down) {
        if (!refreshing_) setGrid(state_.across(), down);
    });
    // A right click on the pages pops up the same zoom menu as the toolbar button, at the clicked
    // point in screen coordinates.
    canvas_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popUpZoomMenu(canvas_->mapToGlobal(at)); });
    // Brings every control, the status bar and the canvas size in line with the initial state
    // before the dialog is shown.
    refresh();
}

// Finds the action by object name anywhere among the dialog's descendants; findChild returns null
// when no such name exists.
QAction* ReportPreview::action(const char* objectName) const {
    return findChild<QAction*>(QString::fromLatin1(objectName));
}

// zone is 1-based and must be 1, 2 or 3, since it indexes the three-label array after subtracting
// one.
QString ReportPreview::statusText(int zone) const { return status_[zone - 1]->text(); }

// Each of these mutators follows the same pattern: change the state, then refresh() so the display
// follows it.
void ReportPreview::next() {
    state_.next();
    refresh();
}

void ReportPreview::previous() {
    state_.previous();
    refresh();
}

void ReportPreview::showPage(int page) {
    state_.jumpTo(page);
    refresh();
}

void ReportPreview::setGrid(int across, int down) {
    state_.setGrid(across, down);
    refresh();
}

void ReportPreview::setZoom(Zoom zoom) {
    state_.setZoom(zoom);
    refresh();
}

// The chosen index is used directly on zoomChoices(), so the popup text from zoomPopupText must
// list its items in the same order.
void ReportPreview::popUpZoomMenu(const QPoint& globalPos) {
    popUpMenuText(this, globalPos, zoomPopupText(state_.zoom()),
                  [this](int index, const std::string&) {
                      setZoom(zoomChoices()[static_cast<std::size_t>(index)].zoom);
                  });
}

// refreshing_ is set only for the span of the control updates, which is exactly where valueChanged
// echoes can arise.
void ReportPreview::refresh() {
    refreshing_ = true;
    action("nextAction")->setEnabled(state_.canGoNext());
    action("previousAction")->setEnabled(state_.canGoPrevious());
    for (const ZoomChoice& choice : zoomChoices()) {
        findChild<QAction*>(QStringLiteral("zoom%1Action").arg(static_cast<int>(choice.zoom)))
            ->setChecked(choice.zoom == state_.zoom());
    }
    page_->setValue(state_.first());
    across_->setValue(state_.across());
    down_->setValue(state_.down());
    status_[0]->setText(QString::fromStdString(state_.pageStatus()));
    status_[2]->setText(QString::fromStdString(state_.zoomStatus()));
    refreshing_ = false;

    // The viewport size is read up front; only the page-width zoom depends on it.
    const QSize area = scroll_->viewport()->size();
    // Unzoomed, the scroll area resizes the canvas to the viewport with no scroll bars, so the
    // whole grid always fits the window.
    if (!state_.zoomed()) {
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scroll_->setWidgetResizable(false);
        // Page width follows the viewport's width, so only vertical scrolling is needed; every
        // other zoom can scroll either way as needed.
        const bool pageWidth = state_.zoom() == Zoom::PageWidth;
        const Qt::ScrollBarPolicy bars = pageWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        scroll_->setHorizontalScrollBarPolicy(bars);
        scroll_->setVerticalScrollBarPolicy(pageWidth ? Qt::ScrollBarAsNeeded : bars);
        // Page sizes are in points (72 per inch), converted at the screen's logical DPI and scaled
        // by the state's factor. The added 16 pixels match the 8-pixel margins in pageRects(). For
        // example, a page-width viewport 800 pixels wide gives a page width of 784 and a canvas of
        // 800 by 784 × aspect + 16.
        const double pointsToPixels = logicalDpiX() / 72.0;
        const double width = pageWidth ? area.width() - 16
                                       : kPageWidth * pointsToPixels * state_.factor(0, kPageWidth);
        canvas_->resize(static_cast<int>(width) + 16,
                        static_cast<int>(width * kPageHeight / kPageWidth) + 16);
    }
    canvas_->update();
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only page-width zoom depends on the viewport size; the grid follows resizing on its own
    // through the resizable scroll area.
    if (state_.zoom() == Zoom::PageWidth) refresh();
}

// The dialog lives in the coroutine frame, which stays suspended until finished, so the dialog and
// its spin box are still alive when the value is read. It opens on the current first page.
QCoro::Task<> ReportPreview::jumpToPage() {
    QDialog dialog(this);
    dialog.setObjectName("PREVIEW:JUMPTOPAGE$JUMPWINDOW");
    dialog.setWindowTitle("Jump to a Report Page");
    auto* box = new QSpinBox(&dialog);
    box->setObjectName("jumpPageBox");
    box->setRange(1, std::max(1, state_.pages()));
    box->setValue(state_.first());
    box->setToolTip("Select a page of the report");
    box->setAccessibleName("Page:");
    auto* label = new QLabel("&Page:", &dialog);
    label->setBuddy(box);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setToolTip("Jump to the selected page");
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setToolTip("Cancel this selection");
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(label, box);
    form->addRow(buttons);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.open();
    const int result = co_await qCoro(&dialog, &QDialog::finished);
    // Cancel or Escape leaves the state untouched.
    if (result == QDialog::Accepted) showPage(box->value());
}

// There is no Cancel button here; Escape or closing the dialog rejects it and keeps the current
// grid.
QCoro::Task<> ReportPreview::changeDisplay() {
    QDialog dialog(this);
    dialog.setObjectName("PREVIEW:SELECTDISPLAY$SELECTWINDOW");
    dialog.setWindowTitle("Change the Report Display");
    auto* group = new QGroupBox("Pages Displayed", &dialog);
    auto* across = gridBox("selectAcrossBox", "", group);
    across->setValue(state_.across());
    across->setAccessibleName("Across");
    auto* down = gridBox("selectDownBox", "", group);
    down->setValue(state_.down());
    down->setAccessibleName("Down");
    auto* grid = new QFormLayout(group);
    grid->addRow("Across", across);
    grid->addRow("Down", down);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.open();
    const int result = co_await qCoro(&dialog, &QDialog::finished);
    // Both dimensions are applied together through one setGrid and one refresh.
    if (result == QDialog::Accepted) setGrid(across->value(), down->value());
}

QCoro::Task<FormResponse> runReportPreview(QWidget* parent, const std::vector<QPicture>& pages) {
    // The dialog is heap-allocated and deleted with deleteLater only after its response has been
    // read. This keeps it from being destroyed during the emission of its own finished signal.
    auto* preview = new ReportPreview(pages, parent);
    // Modal to its caller only: the frame and the other windows go on.
    preview->setWindowModality(Qt::WindowModal);
    preview->open();
    co_await qCoro(preview, &QDialog::finished);
    const FormResponse response = preview->response();
    preview->deleteLater();
    co_return response;
}

}  // namespace chronoly
