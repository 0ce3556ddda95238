// The pick-list choices the selection lists and their dialogs hand each other: -1 the user
// left the list (Exit), 0 a new record, otherwise the record number of the chosen record.
// The main window owns the one set; the maintenance loops, the lists and the dialogs read
// and write it.
#pragma once

#include "AccountKind.h"

#include <string>

namespace plr {

struct PickChoices {
    // Which chart of accounts the account list and dialog work on: "E" or "I".
    std::string AccountKind = "E";
    long ExpAccChoice = 0;
    long IncAccChoice = 0;
    long FolderChoice = 0;
    long IncomeChoice = 0;
    long ExpenseChoice = 0;

    const AccountKindRow& accountKind() const { return AccountKindOf(AccountKind); }
    // The choice of the kind AccountKind names.
    long& accountChoice() {
        return &accountKind() == &ExpenseAccounts ? ExpAccChoice : IncAccChoice;
    }
};

} // namespace plr
