/*
 * Sets up the income dialog on EntryForm. The base receives the income field descriptions, the
 * income entry set, IncomeChoice, a help number and a size. shownRecord maps IncBuf's date,
 * amount, account and folder, plus the trimmed description, for the base to display.
 */
#include "ledger/IncomeU.h"

#include "ledger/LedgerTexts.h"
#include "ledger/PickChoices.h"

namespace plr {

namespace {

constexpr int kIncomeHelp = 510;

using Role = EntryForm::Role;

const EntryForm::Field kIncomeFields[] = {
    {Role::Date, "MaskEdit1", "Da&te:"},
    {Role::Amount, "MaskEdit2", "A&mount:"},
    {Role::Text, "Edit1", "Desc&ription:", &EntryFields::description, "description"},
    {Role::Account, "ComboBox1", "&Account:"},
    {Role::Folder, "ComboBox2", "&Folder"},
};

} // namespace

TIncome::TIncome(Database& db, PickChoices& choices, AppState& state, MessageSink& messages,
                 EventGuard& guard, QWidget* parent)
    : EntryForm(db, choices, state, messages, guard,
                {&IncomeEntries, &PickChoices::IncomeChoice, QStringLiteral("Income"), kIncomeHelp,
                 QSize(427, 246), kIncomeFields, 4},
                parent) {
    setObjectName(QStringLiteral("TIncome"));
}

EntryForm::Shown TIncome::shownRecord() const {
    const IncomeRecord& record = db_.IncBuf;
    Shown shown{record.IncDate, record.IncAmt, record.IncAcc, record.FolNo, {}};
    // Only the description is trimmed; the other values go to the base as stored.
    shown.texts.description = Trimmed(record.IncDesc);
    return shown;
}

} // namespace plr
