// The rows of a selection list as the grid sees them. A list keeps only the record number
// of each row; the cells of a row are read when the grid first shows it and kept for a
// while, so a list of a million records opens at once and scrolls without reading the
// records it passes over.
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

namespace plr {

struct GridColumn {
    QString heading;
    int width; // pixels, before widening to the heading
    bool rightAligned = false;
    bool recNo = false; // the column of the record numbers
};

// The "RecNo" column of the account and folder lists, their last.
GridColumn RecNoColumn();

struct PickRows {
    std::vector<long> recNos; // one per row, in list order
    int current = 0;          // the row to start on
    // The cells of one record, in column order.
    std::function<QStringList(long recNo)> cells;
};

// Rows whose cells were all read with the record numbers: lists of a few records.
PickRows HeldRows(std::vector<std::pair<long, QStringList>> rows, int current);

class PickListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PickListModel(QObject* parent = nullptr);

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setRows(PickRows rows);
    void clear();

    long recNo(int row) const { return recNos_.at(static_cast<size_t>(row)); }

    // Told of the first row of a showing whose cells cannot be read; the grid shows the
    // row as unreadable rather than failing while it paints.
    std::function<void(std::exception_ptr)> readFailed;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QStringList cells(int row) const;
    QStringList unreadableRow(int row) const;

    std::vector<GridColumn> columns_;
    std::vector<long> recNos_;
    std::function<QStringList(long)> read_;
    // A screenful is a score of rows; a few screens back and forth stay read.
    mutable QCache<int, QStringList> cache_{256};
    mutable bool failureTold_ = false;
};

} // namespace plr
