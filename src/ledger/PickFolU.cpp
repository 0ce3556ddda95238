/*
 * Lists the folders ListFolders returns, all cells read up front and held by record number,
 * choosing through FolderChoice.
 */
#include "ledger/PickFolU.h"

#include "ui/TableText.h"
#include "ledger/Folders.h"
#include "ledger/PickChoices.h"

namespace plr {

TPickFol::TPickFol(Database& db, PickChoices& choices, EventGuard& guard, QWidget* parent)
    : PickListForm(guard, QStringLiteral("PickFol"), QSize(375, 341), QSize(305, 281), parent),
      db_(db), choices_(choices) {
    setObjectName(QStringLiteral("TPickFol"));
}

std::vector<GridColumn> TPickFol::columns() const {
    // Widths are minimums; the trailing record number column is sized but left out of the window's
    // fitted width.
    return {{QStringLiteral("Number"), 48}, {QStringLiteral("Description"), 240}, RecNoColumn()};
}

PickRows TPickFol::readRows() {
    std::vector<std::pair<long, QStringList>> rows;
    for (const FolderListRow& folder : ListFolders(db_))
        rows.emplace_back(folder.recNo,
                          QStringList{QString::number(folder.number), FromTableText(folder.name),
                                      QString::number(folder.recNo)});
    // Current row 0: the list opens on its first folder regardless of FolderChoice.
    return HeldRows(std::move(rows), 0);
}

long& TPickFol::choice() {
    return choices_.FolderChoice;
}

} // namespace plr
