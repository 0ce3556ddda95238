// The folder dialog ("Folder Definition"): adds folders under the lowest free number,
// renames, renumbers and merges them (their income and expenses follow) and deletes a
// folder with all its income and expenses.
#pragma once

#include "ledger/DefinitionForm.h"

namespace plr {

struct PickChoices;

class TFolderF : public DefinitionForm {
    Q_OBJECT

  public:
    // FOLDER must be open, FolTag selected, while the dialog is shown.
    TFolderF(Database& db, PickChoices& choices, MessageSink& messages, EventGuard& guard,
             QWidget* parent = nullptr);

  protected:
    long& choice() override;
    void loadRecord(long recNo) override;
    void clearRecord() override;
    int recordNumber() const override;
    std::string recordName() const override;
    // A new folder's number is never typed: it is the lowest free one when saved.
    bool numberEditable(bool existing) const override { return existing; }
    bool numberExit(std::string& text) override;
    long saveRecord(const std::string& name, const std::string& numberText) override;
    bool deleteRecord() override;

  private:
    PickChoices& choices_;
};

} // namespace plr
