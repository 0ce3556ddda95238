#include "ledger/PickListForm.h"

#include "app/EventGuard.h"
#include "data/Convert.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace plr {

namespace {

QPushButton* ListButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the grid: it selects the current row.
    button->setAutoDefault(false);
    return button;
}

} // namespace

PickListForm::PickListForm(EventGuard& guard, const QString& caption, QSize clientSize,
                           QSize gridSize, QWidget* parent)
    : QDialog(parent), guard_(guard), clientSize_(clientSize), gridSize_(gridSize) {
    setWindowTitle(caption);
    setModal(true);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFixedSize(gridSize);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    StringGrid1->installEventFilter(this);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            &PickListForm::StringGrid1DblClick);

    BtnSelect = ListButton(this, "BtnSelect", QStringLiteral("&Select"));
    BtnNew = ListButton(this, "BtnNew", QStringLiteral("&New"));
    BtnExit = ListButton(this, "BtnExit", QStringLiteral("E&xit"));
    connect(BtnSelect, &QPushButton::clicked, this, &PickListForm::BtnSelectClick);
    connect(BtnNew, &QPushButton::clicked, this, &PickListForm::BtnNewClick);
    connect(BtnExit, &QPushButton::clicked, this, &PickListForm::BtnExitClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtnSelect, BtnNew, BtnExit})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(clientSize);
}

int PickListForm::currentRow() const {
    return StringGrid1->rowCount() > 0 ? StringGrid1->currentRow() : -1;
}

void PickListForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void PickListForm::hideEvent(QHideEvent* event) {
    FormClose();
    QDialog::hideEvent(event);
}

void PickListForm::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool shown = guard_.run([this] { fillGrid(readRows()); });
    QApplication::restoreOverrideCursor();
    // A list that cannot be read closes as Exit does, so that its loop ends; closing before
    // the list's own event loop runs would leave that loop waiting.
    if (!shown) {
        choice() = -1;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void PickListForm::fillGrid(const Rows& rows) {
    const std::vector<GridColumn> headings = columns();
    StringGrid1->clear();
    StringGrid1->setColumnCount(static_cast<int>(headings.size()));
    int shownColumns = 0;
    for (int column = 0; column < StringGrid1->columnCount(); ++column) {
        StringGrid1->setHorizontalHeaderItem(column,
                                             new QTableWidgetItem(headings[column].heading));
        const int width = std::max(headings[column].width, headingWidth(headings[column].heading));
        StringGrid1->setColumnWidth(column, width);
        if (column + 1 < StringGrid1->columnCount())
            shownColumns += width;
    }
    // The grid shows every column but the record number's, beside the scroll bar a long
    // list has; a desktop font wider than the one the widths were made for widens the
    // columns, the grid and the window alike.
    const int needed = shownColumns + 2 * StringGrid1->frameWidth() +
                       StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int widened = std::max(needed - gridSize_.width(), 0);
    StringGrid1->setFixedSize(gridSize_ + QSize(widened, 0));
    setFixedSize(clientSize_ + QSize(widened, 0));
    StringGrid1->setRowCount(static_cast<int>(rows.cells.size()));
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        for (int column = 0; column < rows.cells[row].size(); ++column)
            StringGrid1->setItem(row, column, new QTableWidgetItem(rows.cells[row][column]));
    }

    const bool any = !rows.cells.empty();
    BtnSelect->setEnabled(any);
    StringGrid1->setEnabled(any);
    if (any) {
        StringGrid1->setCurrentCell(rows.current, 0);
        StringGrid1->scrollToItem(StringGrid1->item(rows.current, 0));
        StringGrid1->setFocus(Qt::OtherFocusReason);
    } else {
        BtnNew->setFocus(Qt::OtherFocusReason);
    }
}

int PickListForm::headingWidth(const QString& heading) const {
    const QHeaderView* header = StringGrid1->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(heading) + 2 * margin + 2;
}

void PickListForm::FormClose() {
    StringGrid1->setRowCount(0);
}

void PickListForm::BtnSelectClick() {
    const int row = currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem* recNo = StringGrid1->item(row, StringGrid1->columnCount() - 1);
    guard_.run([&] { closeWith(StrToInt(recNo->text().toStdString())); });
}

void PickListForm::StringGrid1DblClick() {
    BtnSelectClick();
}

void PickListForm::BtnNewClick() {
    closeWith(0);
}

void PickListForm::BtnExitClick() {
    closeWith(-1);
}

void PickListForm::closeWith(long chosen) {
    choice() = chosen;
    accept();
}

bool PickListForm::eventFilter(QObject* watched, QEvent* event) {
    // StringGrid1KeyPress: Enter selects; other keys move about the grid as usual.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnSelectClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace plr
