// The income selection list: the income records of the folder filter that are not
// archived, in date order, for the income maintenance loop.
#pragma once

#include "ledger/PickListForm.h"

namespace plr {

class TPickInc : public EntryPickList {
    Q_OBJECT

  public:
    // INC5 (IncDate tag selected), FOLDER and ACCI must be open while the list is shown.
    TPickInc(Database& db, PickChoices& choices, const AppState& state, EventGuard& guard,
             QWidget* parent = nullptr);
};

} // namespace plr
