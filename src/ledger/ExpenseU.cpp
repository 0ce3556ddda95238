/*
 * Sets up the expense entry dialog on top of EntryForm. The base receives a table of seven field
 * descriptions, the expense entry set, the ExpenseChoice slot of PickChoices, a help number and a
 * fixed size. shownRecord then reads ExpBuf so the base can display the loaded expense.
 */
#include "ledger/ExpenseU.h"

#include "ledger/LedgerTexts.h"
#include "ledger/PickChoices.h"

#include <string>

namespace plr {

namespace {

constexpr int kExpenseHelp = 530;

using Role = EntryForm::Role;

const EntryForm::Field kExpenseFields[] = {
    {Role::CheckNumber, "MaskEdit1", "Check &No:"},
    {Role::Date, "MaskEdit2", "Da&te:"},
    {Role::Text, "Edit1", "&Pay to:", &EntryFields::payTo, "payee"},
    {Role::Amount, "MaskEdit3", "A&mount:"},
    {Role::Text, "Edit2", "M&emo:", &EntryFields::memo, "memo"},
    {Role::Account, "ComboBox1", "&Account:"},
    {Role::Folder, "ComboBox2", "&Folder:"},
};

} // namespace

TExpense::TExpense(Database& db, PickChoices& choices, AppState& state, MessageSink& messages,
                   EventGuard& guard, QWidget* parent)
    : EntryForm(db, choices, state, messages, guard,
                {&ExpenseEntries, &PickChoices::ExpenseChoice, QStringLiteral("Expense"),
                 kExpenseHelp, QSize(503, 273), kExpenseFields, std::size(kExpenseFields)},
                parent) {
    setObjectName(QStringLiteral("TExpense"));
}

EntryForm::Shown TExpense::shownRecord() const {
    const ExpenseRecord& record = db_.ExpBuf;
    Shown shown{record.ExpDate, record.Amount, record.AccNo, record.FolNo, {}};
    // The check number is shown as plain decimal text, e.g. 1042 becomes "1042", with no padding.
    shown.texts.checkNo = std::to_string(record.CheckNo);
    // Payee and memo are shown trimmed; ExpBuf itself keeps the text as stored.
    shown.texts.payTo = Trimmed(record.PayTo);
    shown.texts.memo = Trimmed(record.EMemo);
    return shown;
}

} // namespace plr
