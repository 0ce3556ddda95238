#include "ledger/PickFolU.h"

#include "app/TableText.h"
#include "ledger/Folders.h"
#include "ledger/PickChoices.h"

namespace plr {

TPickFol::TPickFol(Database& db, PickChoices& choices, EventGuard& guard, QWidget* parent)
    : PickListForm(guard, QStringLiteral("PickFol"), QSize(375, 341), QSize(305, 281), parent),
      db_(db), choices_(choices) {
    setObjectName(QStringLiteral("TPickFol"));
}

std::vector<GridColumn> TPickFol::columns() const {
    return {{QStringLiteral("Number"), 48},
            {QStringLiteral("Description"), 240},
            {QStringLiteral("RecNo"), 80}};
}

PickListForm::Rows TPickFol::readRows() {
    Rows rows;
    for (const FolderListRow& folder : ListFolders(db_))
        rows.cells.push_back({QString::number(folder.number), FromTableText(folder.name),
                              QString::number(folder.recNo)});
    return rows;
}

long& TPickFol::choice() {
    return choices_.FolderChoice;
}

} // namespace plr
