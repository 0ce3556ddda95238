// The expense dialog ("Expense"): adds, edits and deletes one expense record of EXP5 with
// its check number, payee and memo, its account chosen from the expense accounts (ACC) and
// its folder from FOLDER.
#pragma once

#include "ledger/EntryForm.h"

namespace plr {

class TExpense : public EntryForm {
    Q_OBJECT

  public:
    // EXP5, FOLDER and ACC must be open (ExpenseEntries.openAll) while the dialog is shown.
    TExpense(Database& db, PickChoices& choices, AppState& state, MessageSink& messages,
             EventGuard& guard, QWidget* parent = nullptr);

  protected:
    Shown shownRecord() const override;
};

} // namespace plr
