// What every selection list of the program shares: a grid of whole rows whose last column
// holds each row's record number, and Select, New and Exit, which write the list's pick-list
// choice and close it. Closed by its window frame (or Escape) a list leaves the choice as it
// was. Each showing rebuilds the grid from the table.
#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QPushButton;
class QTableWidget;

namespace plr {

class EventGuard;

struct GridColumn {
    QString heading;
    int width;
};

class PickListForm : public QDialog {
    Q_OBJECT

  public:
    // clientSize and gridSize are the window's and the grid's sizes in pixels.
    PickListForm(EventGuard& guard, const QString& caption, QSize clientSize, QSize gridSize,
                 QWidget* parent);

    // The data row that is current, counted from 0; -1 when there is none.
    int currentRow() const;

  public slots:
    void BtnSelectClick();
    void BtnNewClick();
    void BtnExitClick();
    void StringGrid1DblClick();

  protected:
    struct Rows {
        std::vector<QStringList> cells; // one list per row, the record number last
        int current = 0;                // the data row to start on
    };

    virtual std::vector<GridColumn> columns() const = 0;
    // The rows from the table, walked in the list's order.
    virtual Rows readRows() = 0;
    virtual long& choice() = 0;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void FormShow();
    void FormClose();

    EventGuard& guard_;
    QTableWidget* StringGrid1;
    QPushButton* BtnSelect;
    QPushButton* BtnNew;
    QPushButton* BtnExit;

  private:
    QSize clientSize_;
    QSize gridSize_;

    void fillGrid(const Rows& rows);
    int headingWidth(const QString& heading) const;
    void closeWith(long choice);
};

} // namespace plr
