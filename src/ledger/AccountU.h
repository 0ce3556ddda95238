// The account dialog ("Account Definition"): adds, edits, renumbers, merges and deletes the
// accounts of the chart AccountKind names; one code path for both charts, driven by the
// kind's row of values.
#pragma once

#include "ledger/DefinitionForm.h"

class QCheckBox;

namespace plr {

struct AccountKindRow;
struct AccountRecord;
struct PickChoices;

class TAccount : public DefinitionForm {
    Q_OBJECT

  public:
    // The kind's accounts table must be open, its tag selected, while the dialog is shown.
    TAccount(Database& db, PickChoices& choices, MessageSink& messages, EventGuard& guard,
             QWidget* parent = nullptr);

  protected:
    long& choice() override;
    void loadRecord(long recNo) override;
    void clearRecord() override;
    void startRecord() override;
    int recordNumber() const override;
    std::string recordName() const override;
    void showExtras() override;
    bool numberEditable(bool) const override { return true; }
    bool numberExit(std::string& text) override;
    long saveRecord(const std::string& name, const std::string& numberText) override;
    bool deleteRecord() override;

  private:
    const AccountKindRow& kind() const;
    AccountRecord& account() const;

    PickChoices& choices_;
    QCheckBox* CheckBox1;
};

} // namespace plr
