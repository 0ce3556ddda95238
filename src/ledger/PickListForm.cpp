#include "ledger/PickListForm.h"

#include "ui/AppState.h"
#include "ui/EventGuard.h"
#include "ui/TableText.h"
#include "ledger/Entries.h"
#include "ledger/PickChoices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace plr {

namespace {

// The grid's rows: 24 pixels, or a line of the desktop's font and some room around it.
constexpr int kRowHeight = 24;
constexpr int kRowPadding = 8;

QPushButton* ListButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the grid: it selects the current row.
    button->setAutoDefault(false);
    return button;
}

// Numbers come padded to the width of their format; drawn right-aligned, only their digits
// need the room, and the padding would otherwise have a narrow column cut them short.
class CellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->displayAlignment & Qt::AlignRight)
            option->text = option->text.trimmed();
    }
};

QString FromView(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

PickListForm::PickListForm(EventGuard& guard, const QString& caption, QSize clientSize,
                           QSize gridSize, QWidget* parent, const PickButtonNames& names)
    : QDialog(parent), guard_(guard), clientSize_(clientSize), gridSize_(gridSize) {
    setWindowTitle(caption);
    setModal(true);

    model_ = new PickListModel(this);
    model_->readFailed = [this](std::exception_ptr failure) {
        // Told while the grid paints: the failure is handled once painting is over.
        QMetaObject::invokeMethod(
            this, [this, failure] { rowUnreadable(failure); }, Qt::QueuedConnection);
    };

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(model_);
    StringGrid1->setItemDelegate(new CellDelegate(StringGrid1));
    StringGrid1->setFixedSize(gridSize);
    StringGrid1->verticalHeader()->hide();
    // Rows of one height, so the grid never measures the rows it does not show; as low as a
    // line of text allows, for as many rows on screen as the grid's size gives room for.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setMinimumSectionSize(0);
    StringGrid1->verticalHeader()->setDefaultSectionSize(
        std::max(kRowHeight, StringGrid1->fontMetrics().height() + kRowPadding));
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
    connect(StringGrid1, &QTableView::doubleClicked, this, &PickListForm::StringGrid1DblClick);

    BtnSelect = ListButton(this, names.select, QStringLiteral("&Select"));
    BtnNew = ListButton(this, names.create, QStringLiteral("&New"));
    BtnExit = ListButton(this, names.exit, QStringLiteral("E&xit"));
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
    return model_->rowCount() > 0 ? StringGrid1->currentIndex().row() : -1;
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

void PickListForm::fillGrid(PickRows rows) {
    const int current = rows.current;
    model_->setColumns(columns());
    model_->setRows(std::move(rows));
    fitColumns(current);

    const bool any = model_->rowCount() > 0;
    BtnSelect->setEnabled(any);
    StringGrid1->setEnabled(any);
    if (any) {
        const QModelIndex start = model_->index(current, 0);
        StringGrid1->setCurrentIndex(start);
        StringGrid1->scrollTo(start);
        StringGrid1->setFocus(Qt::OtherFocusReason);
    } else {
        BtnNew->setFocus(Qt::OtherFocusReason);
    }
}

void PickListForm::fitColumns(int current) {
    const std::vector<GridColumn>& all = model_->columns();
    const std::vector<int> texts = textWidths(current);
    // The grid shows the columns before the record number's, beside the scroll bar a long
    // list has; a desktop font wider than the one the widths were made for, or a date
    // format longer than theirs, widens the columns, the grid and the window alike.
    int shownColumns = 0;
    bool beforeRecNo = true;
    for (size_t column = 0; column < all.size(); ++column) {
        const int width =
            std::max({all[column].width, headingWidth(all[column].heading), texts[column]});
        StringGrid1->setColumnWidth(static_cast<int>(column), width);
        beforeRecNo = beforeRecNo && !all[column].recNo;
        if (beforeRecNo)
            shownColumns += width;
    }
    const int needed = shownColumns + 2 * StringGrid1->frameWidth() +
                       StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int widened = std::max(needed - gridSize_.width(), 0);
    StringGrid1->setFixedSize(gridSize_ + QSize(widened, 0));
    setFixedSize(clientSize_ + QSize(widened, 0));
}

std::vector<int> PickListForm::textWidths(int current) const {
    // The rows around the one the list opens on stand for the rest: a list of a million
    // records is not read through for its widths.
    constexpr int kAround = 32;
    const int margin =
        StringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, StringGrid1) + 1;
    const QFontMetrics metrics = StringGrid1->fontMetrics();
    std::vector<int> widths(static_cast<size_t>(model_->columnCount()), 0);
    const int last = std::min(current + kAround, model_->rowCount() - 1);
    for (int row = std::max(current - kAround, 0); row <= last; ++row) {
        for (int column = 0; column < model_->columnCount(); ++column) {
            const QString text = model_->index(row, column).data().toString().trimmed();
            int& width = widths[static_cast<size_t>(column)];
            width = std::max(width, metrics.horizontalAdvance(text) + 2 * margin + 1);
        }
    }
    return widths;
}

int PickListForm::headingWidth(const QString& heading) const {
    const QHeaderView* header = StringGrid1->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(heading) + 2 * margin + 2;
}

void PickListForm::rowUnreadable(const std::exception_ptr& failure) {
    guard_.run([&] { std::rethrow_exception(failure); });
    // A failure that ends the program ends the loop too.
    if (guard_.ended() && isVisible()) {
        choice() = -1;
        reject();
    }
}

void PickListForm::FormClose() {
    model_->clear();
}

void PickListForm::BtnSelectClick() {
    const int row = currentRow();
    if (row >= 0)
        closeWith(model_->recNo(row));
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

// ---- The income and expense lists -----------------------------------------------------------

EntryPickList::EntryPickList(const EntryKindRow& kind, long PickChoices::*choice,
                             const PickButtonNames& names, Database& db, PickChoices& choices,
                             const AppState& state, EventGuard& guard, QWidget* parent)
    : PickListForm(guard, FromView(kind.listCaption), QSize(kind.listWidth, kind.listHeight),
                   QSize(kind.gridWidth, kind.gridHeight), parent, names),
      kind_(kind), choice_(choice), db_(db), choices_(choices), state_(state) {}

std::vector<GridColumn> EntryPickList::columns() const {
    std::vector<GridColumn> result;
    for (const EntryColumn& column : kind_.columns)
        result.push_back({FromView(column.heading), column.width, column.rightAligned,
                          static_cast<int>(result.size()) == kind_.recNoColumn});
    return result;
}

PickRows EntryPickList::readRows() {
    EntryList list = ListEntries(db_, kind_, state_.FolderFilter, choice());
    PickRows rows;
    rows.recNos = std::move(list.recNos);
    rows.current = list.current;
    rows.cells = [this](long recNo) {
        QStringList cells;
        for (const std::string& text : EntryCells(db_, kind_, recNo, state_.locale))
            cells << FromTableText(text);
        return cells;
    };
    return rows;
}

long& EntryPickList::choice() {
    return choices_.*choice_;
}

} // namespace plr
