// What every selection list of the program shares: a grid of whole rows, each row standing
// for one record whose number the list keeps, and Select, New and Exit, which write the
// list's pick-list choice and close it. Closed by its window frame (or Escape) a list leaves
// the choice as it was. Each showing rebuilds the rows from the table.
//
// The income and expense lists, written once over their kinds, are here too.
#pragma once

#include "ledger/PickListModel.h"

#include <QDialog>

#include <exception>
#include <vector>

class QPushButton;
class QTableView;

namespace plr {

class Database;
class EventGuard;
struct AppState;
struct EntryKindRow;
struct PickChoices;

// The object names of a list's Select, New and Exit.
struct PickButtonNames {
    const char* select = "BtnSelect";
    const char* create = "BtnNew";
    const char* exit = "BtnExit";
};

class PickListForm : public QDialog {
    Q_OBJECT

  public:
    // clientSize and gridSize are the window's and the grid's sizes in pixels.
    PickListForm(EventGuard& guard, const QString& caption, QSize clientSize, QSize gridSize,
                 QWidget* parent, const PickButtonNames& names = {});

    // The data row that is current, counted from 0; -1 when there is none.
    int currentRow() const;

  public slots:
    void BtnSelectClick();
    void BtnNewClick();
    void BtnExitClick();
    void StringGrid1DblClick();

  protected:
    virtual std::vector<GridColumn> columns() const = 0;
    // The rows from the table, in the list's order.
    virtual PickRows readRows() = 0;
    virtual long& choice() = 0;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void FormShow();
    void FormClose();

    EventGuard& guard_;
    QTableView* StringGrid1;
    PickListModel* model_;
    QPushButton* BtnSelect;
    QPushButton* BtnNew;
    QPushButton* BtnExit;

  private:
    QSize clientSize_;
    QSize gridSize_;

    void fillGrid(PickRows rows);
    void fitColumns(int current);
    std::vector<int> textWidths(int current) const;
    int headingWidth(const QString& heading) const;
    void rowUnreadable(const std::exception_ptr& failure);
    void closeWith(long choice);
};

// The income or the expense list: the records of the folder filter that are not archived,
// in date order, opening on the record of the kind's choice or else on the latest one.
class EntryPickList : public PickListForm {
    Q_OBJECT

  protected:
    // The record table, FOLDER and the accounts table must be open while the list is shown.
    EntryPickList(const EntryKindRow& kind, long PickChoices::*choice, const PickButtonNames& names,
                  Database& db, PickChoices& choices, const AppState& state, EventGuard& guard,
                  QWidget* parent);

    std::vector<GridColumn> columns() const override;
    PickRows readRows() override;
    long& choice() override;

  private:
    const EntryKindRow& kind_;
    long PickChoices::*choice_;
    Database& db_;
    PickChoices& choices_;
    const AppState& state_;
};

} // namespace plr
