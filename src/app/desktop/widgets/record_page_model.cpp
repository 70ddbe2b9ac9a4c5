/*
 * Presents the page of records a list has read as a Qt table model, one column per ListColumn,
 * without copying the records: it keeps a pointer to the source's row vector, and pageChanged()
 * replaces that pointer inside a model reset. Each column's functions give, per record, its text,
 * icon key and colour; a column without one of them gives nothing for that role.
 */
#include "app/desktop/widgets/record_page_model.h"

#include <QColor>

#include "app/desktop/frame/desktop_services.h"

namespace chronoly {

namespace {

Qt::Alignment alignmentOf(ColumnAlign align) {
    switch (align) {
        case ColumnAlign::Centre:
            return Qt::AlignCenter;
        case ColumnAlign::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case ColumnAlign::Left:
            break;
    }
    // Left, and any value not listed above, align left and vertically centred.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

RecordPageModel::RecordPageModel(ListColumns columns, const std::vector<Record>& rows,
                                 QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), rows_(&rows) {}

// The reset makes views drop the rows they had read; rows_ must point at a vector that lives until
// the next call.
void RecordPageModel::pageChanged(const std::vector<Record>& rows) {
    beginResetModel();
    rows_ = &rows;
    endResetModel();
}

int RecordPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int RecordPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordPageModel::data(const QModelIndex& index, int role) const {
    // A row past the current page gives an empty value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Record& record = (*rows_)[static_cast<std::size_t>(index.row())];
    const ListColumn& column = columns_[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return column.text ? displayText(column.text(record)) : QString();
        case Qt::DecorationRole: {
            if (!column.icon) return {};
            // The key a column gives is looked up among the icons passed to setIcons(); a key with
            // no icon shows none.
            const auto it = icons_.find(column.icon(record));
            return it == icons_.end() ? QVariant() : QVariant(it->second);
        }
        case Qt::ForegroundRole: {
            if (!column.colour) return {};
            const std::optional<Rgb> colour = column.colour(record);
            if (!colour) return {};
            return QColor(colour->red, colour->green, colour->blue);
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignmentOf(column.align));
        default:
            return {};
    }
}

QVariant RecordPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header has text; rows have no headings.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn& column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return QString::fromStdString(column.heading);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(column.align));
    return {};
}

}  // namespace chronoly
