#include "ledger/PickAccU.h"

#include "app/TableText.h"
#include "ledger/Accounts.h"
#include "ledger/PickChoices.h"

namespace plr {

TPickAcc::TPickAcc(Database& db, PickChoices& choices, EventGuard& guard, QWidget* parent)
    : PickListForm(guard, QStringLiteral("Select Account"), QSize(371, 343), QSize(337, 273),
                   parent),
      db_(db), choices_(choices) {
    setObjectName(QStringLiteral("TPickAcc"));
}

std::vector<GridColumn> TPickAcc::columns() const {
    return {{QStringLiteral("Number"), 48},
            {QStringLiteral("Description"), 240},
            {QString::fromLatin1(choices_.accountKind().flagHeading), 48},
            {QStringLiteral("RecNo"), 80}};
}

PickListForm::Rows TPickAcc::readRows() {
    const long chosen = choice();
    Rows rows;
    for (const AccountListRow& account : ListAccounts(db_, choices_.accountKind())) {
        if (account.recNo == chosen)
            rows.current = static_cast<int>(rows.cells.size());
        rows.cells.push_back({QString::number(account.number), FromTableText(account.description),
                              account.flag ? QStringLiteral("Yes") : QStringLiteral("No"),
                              QString::number(account.recNo)});
    }
    return rows;
}

long& TPickAcc::choice() {
    return choices_.accountChoice();
}

} // namespace plr
