// The folder selection list: the live folders in number order, for the folder maintenance
// loop. It always opens on its first folder, whatever the choice.
#pragma once

#include "ledger/PickListForm.h"

namespace plr {

class Database;
struct PickChoices;

class TPickFol : public PickListForm {
    Q_OBJECT

  public:
    // FOLDER must be open, FolTag selected, while the list is shown.
    TPickFol(Database& db, PickChoices& choices, EventGuard& guard, QWidget* parent = nullptr);

  protected:
    std::vector<GridColumn> columns() const override;
    PickRows readRows() override;
    long& choice() override;

  private:
    Database& db_;
    PickChoices& choices_;
};

} // namespace plr
