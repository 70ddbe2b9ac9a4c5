/*
 * Shows one page of records at a time in a table view with a scroll bar of its own, reading
 * through a ListSource: the keyed view's source, or one given by setSource(). Every read (first,
 * last, scroll, from, refresh, locate) is followed by shown(), which resets the model to the
 * source's current rows, moves the highlight and sets the scroll bar to that row's step, then
 * emits readFailed() when the read failed. Keys and wheel turns on the grid are caught by the
 * event filter and turned into moves or requests. The grid's own vertical scroll bar is off, so
 * scrolling goes only through moveBy(), scrollAction() or a read.
 */
#include "app/desktop/widgets/paged_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

#include "app/desktop/widgets/menu_popup.h"
#include "lists/menu_text.h"

namespace chronoly {

namespace {

// Rows moved per wheel turn, whatever the size of the delta: any nonzero delta moves three rows up
// or down.
constexpr int kWheelRows = 3;

// Column widths are given in characters; this average width turns them into pixels.
int characterWidth(const QWidget& w) { return w.fontMetrics().averageCharWidth(); }

}  // namespace

PagedList::PagedList(Table& table, int key, ListColumns columns, QWidget* parent)
    : QWidget(parent), view_(table, {key}) {
    // A copy is kept because the columns are moved into the model next, and their widths are still
    // needed below.
    const ListColumns shownColumns = columns;
    // The model only points at the rows the view holds now; shown() points it at the page again
    // after each read.
    model_ = new RecordPageModel(std::move(columns), view_.rows(), this);
    grid_ = new QTableView(this);
    grid_->setObjectName("list");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only ever holds one page, so its own bar would say nothing about the whole list;
    // scrollBar_ shows the place in steps instead.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowGrid(false);
    grid_->setWordWrap(false);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    // A fixed row height keeps pageRows(), the viewport height divided by the default row height,
    // true for every row.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (std::size_t c = 0; c < shownColumns.size(); ++c) {
        // For example, a column 10 characters wide in a font averaging 7 pixels gets 10 * 7 + 8 =
        // 78 pixels.
        grid_->setColumnWidth(static_cast<int>(c),
                              shownColumns[c].width * characterWidth(*grid_) + 8);
    }
    // Both filters are needed: key presses go to the grid, while wheel and resize events go to its
    // viewport.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName("listScrollBar");
    scrollBar_->setAccessibleName("Position in the list");
    // The bar counts steps of the key's range, not rows; stepOf() and toStep() convert between a
    // row and a step.
    scrollBar_->setRange(0, kScrollSteps);
    scrollBar_->setPageStep(10);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid_, 1);
    layout->addWidget(scrollBar_);
    // Focus given to the list goes to the grid, where the event filter sees its keys.
    setFocusProxy(grid_);

    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (!isEmpty()) emit changeRequested();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popUp(grid_->viewport()->mapToGlobal(at)); });
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &PagedList::scrollAction);
    // Only the release reads: while the slider is dragged, nothing is read, and on release the
    // page at that step is read with the highlight on its first row.
    connect(scrollBar_, &QScrollBar::sliderReleased, this,
            [this] { shown(source_->toStep(scrollBar_->value(), pageRows()), 0); });
}

void PagedList::setPopupMenu(std::string text, std::vector<std::string> needRecord) {
    menuText_ = std::move(text);
    needRecord_ = std::move(needRecord);
}

int PagedList::pageRows() const {
    // Both max(1, ...) calls keep the division and the result above zero. For example, a 200-pixel
    // viewport with 22-pixel rows shows 9 rows, and a viewport shorter than one row still asks for
    // one.
    const int rowHeight = std::max(1, grid_->verticalHeader()->defaultSectionSize());
    const int height = grid_->viewport()->height();
    return std::max(1, height / rowHeight);
}

bool PagedList::shown(bool ok, int row) {
    // The model is reset first, because after the read the source's rows may hold different
    // records.
    model_->pageChanged(source_->rows());
    shownRows_ = pageRows();
    if (!source_->empty()) {
        // A row past the page is pulled back to its last row; for example, 5 rows read and row 9
        // asked gives row 4.
        row = std::clamp(row, 0, static_cast<int>(source_->rows().size()) - 1);
        grid_->setCurrentIndex(model_->index(row, 0));
        // With the bar's signals blocked, this move made by the list is not reported as a move by
        // the user.
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setValue(source_->stepOf(static_cast<std::size_t>(row)));
    } else {
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setValue(0);
    }
    // The display is brought up to date first, so whatever the source holds stays shown after a
    // failed read.
    if (!ok) emit readFailed();
    return ok;
}

bool PagedList::setOrder(ViewOrder order) {
    view_.setOrder(std::move(order));
    // The keyed source is read and shown before the other source is freed, because until then the
    // model still points at that source's rows.
    source_ = &keyed_;
    const bool ok = shown(keyed_.first(pageRows()), 0);
    other_.reset();  // the model has let go of its page
    return ok;
}

bool PagedList::setSource(std::unique_ptr<ListSource> source) {
    // `previous` keeps the old source alive until this function returns, after shown() has pointed
    // the model at the new source's rows.
    const std::unique_ptr<ListSource> previous = std::move(other_);
    other_ = std::move(source);
    source_ = other_.get();
    return shown(source_->first(pageRows()), 0);
}

bool PagedList::reload(const std::string& position, const std::optional<Record>& value) {
    if (position.empty() || !value) return shown(source_->first(pageRows()), 0);
    const bool ok = source_->from(position, *value, pageRows());
    // rowOf() gives a negative row when the position is not on the page that was read; the
    // highlight then goes to the first row.
    const int row = source_->rowOf(position);
    return shown(ok, row < 0 ? 0 : row);
}

bool PagedList::redisplay() {
    // Position and row are taken before the refresh; if the record has gone, the highlight stays
    // on the same row number, pulled back by shown() when needed.
    const std::string position = currentPosition();
    const int row = currentRow();
    const bool ok = source_->refresh(pageRows());
    const int at = source_->rowOf(position);
    return shown(ok, at < 0 ? row : at);
}

int PagedList::currentRow() const {
    const QModelIndex index = grid_->currentIndex();
    // With no current index, a page that has rows counts as highlighted on row 0, and an empty
    // list gives -1.
    return index.isValid() ? index.row() : (source_->empty() ? -1 : 0);
}

void PagedList::setCurrentRow(int row) {
    if (source_->empty()) return;
    shown(true, row);
}

const Record* PagedList::currentRecord() const {
    const int row = currentRow();
    // A row past the page gives no record, as an empty list does.
    if (row < 0 || row >= static_cast<int>(source_->rows().size())) return nullptr;
    return &source_->rows()[static_cast<std::size_t>(row)];
}

std::string PagedList::currentPosition() const {
    const int row = currentRow();
    if (row < 0 || row >= static_cast<int>(source_->rows().size())) return {};
    return source_->positionOf(static_cast<std::size_t>(row));
}

std::vector<int> PagedList::columnWidths() const {
    std::vector<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c) widths.push_back(grid_->columnWidth(c));
    return widths;
}

void PagedList::setColumnWidths(const std::vector<int>& widths) {
    for (std::size_t c = 0; c < widths.size(); ++c) {
        grid_->setColumnWidth(static_cast<int>(c), widths[c]);
    }
}

// Moves the highlight by `rows`, reading on past either end of the page.
bool PagedList::moveBy(int rows) {
    if (source_->empty()) return true;
    const int size = static_cast<int>(source_->rows().size());
    const int target = currentRow() + rows;
    // A target on the page only moves the highlight; nothing is read.
    if (target >= 0 && target < size) return shown(true, target);
    int moved = 0;
    // Otherwise the source scrolls by the overshoot. For example, on a 10-row page at row 8,
    // moving by 5 gives target 13, which scrolls 13 - 9 = 4 rows on; from row 1, moving by -3
    // gives target -2, which scrolls 2 rows back. The highlight then lands on the first or last
    // row of the page read.
    const bool ok = source_->scroll(target < 0 ? target : target - (size - 1), &moved);
    return shown(ok, target < 0 ? 0 : static_cast<int>(source_->rows().size()) - 1);
}

void PagedList::scrollAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            moveBy(1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            moveBy(-1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            moveBy(pageRows());
            break;
        case QAbstractSlider::SliderPageStepSub:
            moveBy(-pageRows());
            break;
        case QAbstractSlider::SliderToMinimum:
            shown(source_->first(pageRows()), 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            // Asking for row pageRows() lands the highlight on the last row once shown() pulls it
            // back.
            shown(source_->last(pageRows()), pageRows());
            break;
        default:
            break;
    }
}

bool PagedList::keyPressed(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Keys on the keypad carry KeypadModifier, so keypad Insert and Delete still count as plain.
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Insert:
            if (plain) emit insertRequested();
            return plain;
        case Qt::Key_Delete:
            if (plain && !isEmpty()) emit deleteRequested();
            return plain;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Plain Enter returns false and is left to the grid and whatever handles it after;
            // only Ctrl+Enter asks for a change.
            if (!modifiers.testFlag(Qt::ControlModifier)) return false;
            if (!isEmpty()) emit changeRequested();
            return true;
        case Qt::Key_Up:
            moveBy(-1);
            return true;
        case Qt::Key_Down:
            moveBy(1);
            return true;
        case Qt::Key_PageUp:
            moveBy(-pageRows());
            return true;
        case Qt::Key_PageDown:
            moveBy(pageRows());
            return true;
        case Qt::Key_Home:
            shown(source_->first(pageRows()), 0);
            return true;
        case Qt::Key_End:
            shown(source_->last(pageRows()), pageRows());
            return true;
        default:
            break;
    }
    // A single printable character that is not a space and has no Ctrl or Alt locates; characters
    // beyond ASCII are left to the grid, because locate() takes a char.
    if (text.size() == 1 && text.front().isPrint() && !text.front().isSpace() &&
        !modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
        const QChar c = text.front();
        if (c.unicode() > 0x7f) return false;
        const int row = source_->locate(static_cast<char>(c.unicode()), currentRow(), pageRows());
        // locate() gives the row on the page it has read; shown() takes a negative row as a failed
        // read.
        shown(row >= 0, row);
        return true;
    }
    return false;
}

void PagedList::popUp(const QPoint& globalPos) {
    if (menuText_.empty()) return;
    std::string text;
    // The text is built again at each pop-up, since the list may have become empty: items are
    // joined by '|', '-' stands for a separator and '~' marks an unavailable item. For example,
    // "Insert", a separator and "Change" (a need-record item) on an empty list give
    // "Insert|-|~Change".
    for (const MenuTextItem& item : parseMenuText(menuText_)) {
        if (!text.empty()) text += '|';
        if (item.separator) {
            text += '-';
            continue;
        }
        const bool unavailable =
            !item.enabled || (isEmpty() && std::find(needRecord_.begin(), needRecord_.end(),
                                                     item.text) != needRecord_.end());
        if (unavailable) text += '~';
        text += item.text;
    }
    popUpMenuText(this, globalPos, text,
                  [this](int, const std::string& chosen) { emit menuChosen(chosen); });
}

bool PagedList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (keyPressed(key->key(), key->modifiers(), key->text())) return true;
    }
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0) moveBy(delta > 0 ? -kWheelRows : kWheelRows);
            // The wheel event is always consumed, even with a zero delta, so the viewport never
            // scrolls by itself.
            return true;
        }
        // A list that shows more or fewer rows reads its page again.
        if (event->type() == QEvent::Resize && pageRows() != shownRows_ && shownRows_ > 0) {
            redisplay();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace chronoly
