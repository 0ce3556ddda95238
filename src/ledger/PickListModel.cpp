/*
 * Serves a selection list's rows to the grid lazily: setRows stores the record numbers and a
 * reader, and data asks cells, which reads a row through the reader once and keeps it in a 256-row
 * cache. setColumns and setRows each reset the model and empty the cache, so cached cells always
 * match the current columns and reader. A reader that throws leaves a row of question marks and is
 * reported through readFailed at most once per setRows.
 */
#include "ledger/PickListModel.h"

#include <unordered_map>

namespace plr {

GridColumn RecNoColumn() {
    return {QStringLiteral("RecNo"), 80, false, true};
}

PickRows HeldRows(std::vector<std::pair<long, QStringList>> rows, int current) {
    PickRows held;
    held.current = current;
    std::unordered_map<long, QStringList> cells;
    for (auto& [recNo, row] : rows) {
        held.recNos.push_back(recNo);
        // For a duplicate record number emplace keeps the first row's cells, though both rows are
        // listed.
        cells.emplace(recNo, std::move(row));
    }
    held.cells = [cells = std::move(cells)](long recNo) { return cells.at(recNo); };
    return held;
}

PickListModel::PickListModel(QObject* parent) : QAbstractTableModel(parent) {}

void PickListModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    cache_.clear();
    endResetModel();
}

void PickListModel::setRows(PickRows rows) {
    beginResetModel();
    recNos_ = std::move(rows.recNos);
    read_ = std::move(rows.cells);
    cache_.clear();
    failureTold_ = false;
    endResetModel();
}

void PickListModel::clear() {
    // Clearing goes through setRows, so it also resets the failure flag and empties the cache.
    setRows({});
}

int PickListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(recNos_.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    // Out of range indices yield an empty value rather than reaching recNo's at, which would
    // throw.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // value gives an empty string when the reader returns fewer cells than there are columns.
        return cells(index.row()).value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            (columns_[index.column()].rightAligned ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return columns_[section].heading;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QStringList PickListModel::cells(int row) const {
    if (const QStringList* held = cache_.object(row))
        return *held;
    QStringList read;
    try {
        read = read_(recNo(row));
    } catch (...) {
        // The grid asks while it paints, where nothing may throw; the failure is told once
        // a showing, and the row stays unreadable rather than being tried at every paint.
        read = unreadableRow(row);
        if (!failureTold_ && readFailed) {
            failureTold_ = true;
            readFailed(std::current_exception());
        }
    }
    cache_.insert(row, new QStringList(read));
    return read;
}

QStringList PickListModel::unreadableRow(int row) const {
    QStringList cells;
    for (const GridColumn& column : columns_)
        cells << (column.recNo ? QString::number(recNo(row)) : QStringLiteral("?"));
    return cells;
}

} // namespace plr
