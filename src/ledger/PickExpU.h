// The expense selection list: the expense records of the folder filter that are not
// archived, by date and within a date by account, for the expense maintenance loop.
#pragma once

#include "ledger/PickListForm.h"

namespace plr {

class TPickExp : public EntryPickList {
    Q_OBJECT

  public:
    // EXP5 (EDate tag selected), FOLDER and ACC must be open while the list is shown.
    TPickExp(Database& db, PickChoices& choices, const AppState& state, EventGuard& guard,
             QWidget* parent = nullptr);
};

} // namespace plr
