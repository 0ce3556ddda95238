// The account selection list: the live accounts of the chart AccountKind names, in number
// order, for the account maintenance loop and the account detail reports. It opens on the
// account the kind's choice holds.
#pragma once

#include "ledger/PickListForm.h"

namespace plr {

class Database;
struct AccountKindRow;
struct PickChoices;

class TPickAcc : public PickListForm {
    Q_OBJECT

  public:
    // The kind's accounts table must be open, its tag selected, while the list is shown.
    TPickAcc(Database& db, PickChoices& choices, EventGuard& guard, QWidget* parent = nullptr);

    // The account of an account report: the list of the kind, shown modally without New (a
    // report needs an account that exists). The record number of the chosen account, or -1
    // when the user left the list.
    long PickForReport(const AccountKindRow& kind);

  protected:
    std::vector<GridColumn> columns() const override;
    PickRows readRows() override;
    long& choice() override;

  private:
    Database& db_;
    PickChoices& choices_;
};

} // namespace plr
