/*
 * Fills the account pick list for the current account kind: the kind's flag heading names the
 * third column, and the rows come from ListAccounts for that kind. The selection lives in
 * PickChoices' account choice, so the list and PickForReport share it.
 */
#include "ledger/PickAccU.h"

#include "ui/TableText.h"

#include "ledger/Accounts.h"
#include "ledger/PickChoices.h"
#include <QPushButton>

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
            RecNoColumn()};
}

PickRows TPickAcc::readRows() {
    const long chosen = choice();
    std::vector<std::pair<long, QStringList>> rows;
    int current = 0;
    for (const AccountListRow& account : ListAccounts(db_, choices_.accountKind())) {
        // The row whose record number matches the current choice becomes the current row; with no
        // match, e.g. choice 0, current stays at the first row.
        if (account.recNo == chosen)
            current = static_cast<int>(rows.size());
        rows.emplace_back(account.recNo,
                          QStringList{QString::number(account.number),
                                      FromTableText(account.description),
                                      account.flag ? QStringLiteral("Yes") : QStringLiteral("No"),
                                      QString::number(account.recNo)});
    }
    return HeldRows(std::move(rows), current);
}

long& TPickAcc::choice() {
    return choices_.accountChoice();
}

long TPickAcc::PickForReport(const AccountKindRow& kind) {
    // The kind is set before anything else so that the choice, the columns and the rows are all
    // taken for it.
    choices_.AccountKind = kind.code;
    long& chosen = choices_.accountChoice();
    chosen = 0;
    // New is hidden only while picking for a report; the result is the choice as the list leaves
    // it, starting from 0.
    BtnNew->hide();
    exec();
    BtnNew->show();
    return chosen;
}

} // namespace plr
