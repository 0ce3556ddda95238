/*
 * Builds the income list from the shared entry list over the income kind and IncomeChoice, naming
 * Select, New and Exit Button1, Button2 and Button3.
 */
#include "ledger/PickIncU.h"

#include "ledger/Entries.h"
#include "ledger/PickChoices.h"

namespace plr {

TPickInc::TPickInc(Database& db, PickChoices& choices, const AppState& state, EventGuard& guard,
                   QWidget* parent)
    : EntryPickList(IncomeEntries, &PickChoices::IncomeChoice, {"Button1", "Button2", "Button3"},
                    db, choices, state, guard, parent) {
    setObjectName(QStringLiteral("TPickInc"));
}

} // namespace plr
