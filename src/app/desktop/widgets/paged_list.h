#pragma once
// The list every list window shows: a page of records through a KeyedView
// or another ListSource (never the whole table), with the common behaviour of the program's
// lists. The arrow, page and Home/End keys and the mouse wheel move the
// highlight and read on past the page; a typed character locates on the
// key's first field; the scroll bar beside the list shows the highlighted
// record's place in the key's range in 100 steps, and dragging it reads the
// page at that place. Insert, Delete, a double click and Ctrl+Enter are
// handed to the window as requests; a right click pops up the window's
// menu text with "~" before the items that need a record while the list
// is empty.
//
// A read that fails for another reason than the end of the table is
// reported by readFailed(): the window shows warning 35 and closes.

#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/widgets/record_page_model.h"
#include "lists/keyed_view.h"
#include "lists/list_source.h"

class QScrollBar;
class QTableView;

namespace chronoly {

class PagedList final : public QWidget {
    Q_OBJECT
public:
    PagedList(Table& table, int key, ListColumns columns, QWidget* parent = nullptr);

    KeyedView& view() { return view_; }
    // What the list reads through: the key's view, or the source set last.
    ListSource& source() { return *source_; }
    QTableView* grid() const { return grid_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    RecordPageModel& model() { return *model_; }
    void setIcons(std::map<int, QIcon> icons) { model_->setIcons(std::move(icons)); }

    // The right-click menu: its text and the items that need a record (made
    // unavailable while the list is empty). The choice comes as
    // menuChosen().
    void setPopupMenu(std::string text, std::vector<std::string> needRecord);

    // A new order, filter and range; the list is read from its start.
    bool setOrder(ViewOrder order);
    // Reads through `source` instead, from its start, until the next order.
    bool setSource(std::unique_ptr<ListSource> source);
    // Rebuilt and positioned on the record at `position` (as `value` was
    // last seen); from the start when `position` is empty.
    bool reload(const std::string& position = {}, const std::optional<Record>& value = {});
    // The page read again from its first row, the highlight kept on its
    // record where it still is.
    bool redisplay();

    bool isEmpty() const { return source_->empty(); }
    int currentRow() const;
    void setCurrentRow(int row);
    // The highlighted record, and where it is stored; none when empty.
    const Record* currentRecord() const;
    std::string currentPosition() const;
    // How many rows the list shows at once.
    int pageRows() const;

    // Column widths in pixels, and back.
    std::vector<int> columnWidths() const;
    void setColumnWidths(const std::vector<int>& widths);

signals:
    void insertRequested();
    void changeRequested();
    void deleteRequested();
    void menuChosen(const std::string& itemText);
    void readFailed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After a read: the model, the highlight and the scroll bar follow.
    bool shown(bool ok, int row);
    bool moveBy(int rows);
    bool keyPressed(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void scrollAction(int action);
    void popUp(const QPoint& globalPos);

    KeyedView view_;
    KeyedSource keyed_{view_};
    std::unique_ptr<ListSource> other_;
    ListSource* source_ = &keyed_;
    RecordPageModel* model_;
    QTableView* grid_;
    QScrollBar* scrollBar_;
    std::string menuText_;
    std::vector<std::string> needRecord_;
    int shownRows_ = 0;
};

}  // namespace chronoly
