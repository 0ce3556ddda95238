/*
 * A modal dialog lists the folders of the FOLDER table for multiple selection, and a chooser
 * function runs the dialog and returns the folder numbers picked. Every time the dialog is shown,
 * its list is refilled and selected_ is reset. Run reads the folder numbers back from the text of
 * the selected items and accepts; All selects every item, and Cancel rejects. selected_ is set
 * only when Run finds at least one selected item.
 */
#include "reports/MultFolU.h"

#include "data/Convert.h"
#include "data/Tables.h"
#include "ui/EventGuard.h"
#include "ui/TableText.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace plr {

namespace {

constexpr QSize kClientSize(282, 337);
// An item starts with the folder number right-aligned in four characters.
constexpr int kNumberWidth = 4;

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

// Reads back the number that FormShow padded into the first four characters, so "  12 - ..." gives
// 12.
int ItemFolderNumber(const QListWidgetItem& item) {
    return item.text().left(kNumberWidth).trimmed().toInt();
}

} // namespace

TMultFol::TMultFol(Database& db, EventGuard& guard, QWidget* parent)
    : QDialog(parent), db_(db), guard_(guard) {
    setObjectName(QStringLiteral("TMultFol"));
    setWindowTitle(QStringLiteral("Select Folder(s) to Include"));
    setModal(true);
    setFixedSize(kClientSize);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setGeometry(24, 24, 225, 238);

    BtnRun = DialogButton(this, "BtnRun", QStringLiteral("Run"), QRect(32, 280, 57, 25));
    BtnAll = DialogButton(this, "BtnAll", QStringLiteral("All"), QRect(104, 280, 65, 25));
    BtnCancel = DialogButton(this, "BtnCancel", QStringLiteral("Cancel"), QRect(184, 280, 57, 25));
    connect(BtnRun, &QPushButton::clicked, this, &TMultFol::BtnRunClick);
    connect(BtnAll, &QPushButton::clicked, this, &TMultFol::BtnAllClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TMultFol::BtnCancelClick);

    // Centres the dialog on the primary screen's available area; with no screen, Qt's default
    // position stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMultFol::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TMultFol::FormShow() {
    ListBox1->clear();
    selected_.reset();
    // The table walk runs under the event guard; deleted records are skipped, and LoadFOLDER fills
    // FolderBuf for each remaining record.
    guard_.run([this] {
        for (db_.Rc = db_.FOLDER.data->top(); db_.Rc != 3; db_.Rc = db_.FOLDER.data->skip(1)) {
            if (db_.FOLDER.data->deleted())
                continue;
            LoadFOLDER(db_);
            ListBox1->addItem(QString::fromStdString(PadLeft(db_.FolderBuf.FolNo, kNumberWidth)) +
                              QStringLiteral(" - ") + FromTableText(db_.FolderBuf.FolName));
        }
    });
    // When the guard has ended, the dialog closes as cancelled instead of showing the list.
    if (guard_.ended())
        reject();
}

void TMultFol::BtnRunClick() {
    std::vector<int> folders;
    for (int row = 0; row < ListBox1->count(); ++row)
        if (const QListWidgetItem& item = *ListBox1->item(row); item.isSelected())
            folders.push_back(ItemFolderNumber(item));
    // With nothing selected, selected_ stays reset, so Run gives no folders, just as Cancel does.
    if (!folders.empty())
        selected_ = std::move(folders);
    accept();
}

void TMultFol::BtnAllClick() {
    ListBox1->selectAll();
}

void TMultFol::BtnCancelClick() {
    reject();
}

std::function<std::optional<std::vector<int>>()>
FolderDialogChooser(Database& db, EventGuard& guard, QWidget* parent) {
    // db and guard are captured by reference and must outlive the returned function; each call
    // builds a new dialog.
    return [&db, &guard, parent] {
        TMultFol dialog(db, guard, parent);
        dialog.exec();
        return dialog.selectedFolders();
    };
}

} // namespace plr
