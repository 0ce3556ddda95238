/*
 * Builds the expense list from the shared entry list, over the expense kind and ExpenseChoice,
 * with the default button names.
 */
#include "ledger/PickExpU.h"

#include "ledger/Entries.h"
#include "ledger/PickChoices.h"

namespace plr {

TPickExp::TPickExp(Database& db, PickChoices& choices, const AppState& state, EventGuard& guard,
                   QWidget* parent)
    : EntryPickList(ExpenseEntries, &PickChoices::ExpenseChoice, {}, db, choices, state, guard,
                    parent) {
    setObjectName(QStringLiteral("TPickExp"));
}

} // namespace plr
