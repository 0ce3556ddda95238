// The income dialog ("Income"): adds, edits and deletes one income record of INC5, its
// account chosen from the income accounts (ACCI) and its folder from FOLDER.
#pragma once

#include "ledger/EntryForm.h"

namespace plr {

class TIncome : public EntryForm {
    Q_OBJECT

  public:
    // INC5, FOLDER and ACCI must be open (IncomeEntries.openAll) while the dialog is shown.
    TIncome(Database& db, PickChoices& choices, AppState& state, MessageSink& messages,
            EventGuard& guard, QWidget* parent = nullptr);

  protected:
    Shown shownRecord() const override;
};

} // namespace plr
