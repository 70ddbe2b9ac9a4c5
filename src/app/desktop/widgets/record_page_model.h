#pragma once
// The Qt item model over the page a KeyedView holds: one row per record of
// the page, the columns as the window's ListColumns describe them. It
// never reads the table; PagedList tells it when the page changed.

#include <QAbstractTableModel>
#include <QIcon>
#include <map>
#include <vector>

#include "lists/list_columns.h"
#include "store/layout/record.h"

namespace chronoly {

class RecordPageModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordPageModel(ListColumns columns, const std::vector<Record>& rows, QObject* parent);

    const ListColumns& columns() const { return columns_; }
    // Icons by the numbers the columns give.
    void setIcons(std::map<int, QIcon> icons) { icons_ = std::move(icons); }
    // The page was read again, maybe into another vector (another source).
    void pageChanged(const std::vector<Record>& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ListColumns columns_;
    const std::vector<Record>* rows_;
    std::map<int, QIcon> icons_;
};

}  // namespace chronoly
