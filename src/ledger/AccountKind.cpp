/*
 * Defines the expense and income account kinds as constant rows. Each AccountKindRow names the
 * Database members for its accounts and its buffer, their open, load and store functions, and its
 * captions and message texts. It also points to the TransactionTableRow for the records filed
 * under it, whose fields lambda picks that table's data, account and FolNo fields out of a
 * Database.
 */
#include "AccountKind.h"

namespace plr {

const TransactionTableRow ExpenseRecords{
    .name = "EXP5",
    .noun = "expenses",
    .one = "expense",
    .many = "expenses",
    .open = OpenEXP5,
    .fields =
        [](Database& db) {
            return TransactionFields{db.EXP5.data, db.EXP5.AccNo, db.EXP5.FolNo};
        },
};

const TransactionTableRow IncomeRecords{
    .name = "INC5",
    .noun = "income",
    .one = "income record",
    .many = "income records",
    .open = OpenINC5,
    .fields =
        [](Database& db) {
            // Income records name their account through IncAcc, while expense records use AccNo.
            return TransactionFields{db.INC5.data, db.INC5.IncAcc, db.INC5.FolNo};
        },
};

// The renumber and merge texts stop after "in account ", leaving the account number to follow.
const AccountKindRow ExpenseAccounts{
    .code = "E",
    .name = "expense",
    .accounts = &Database::ACC,
    .buffer = &Database::AccBuf,
    .open = OpenACC,
    .load = LoadACC,
    .store = StoreACC,
    .transactions = &ExpenseRecords,
    .flagCaption = "Tax Deductible",
    .flagHeading = "Deduct",
    .renumberMessageStart =
        "ACCOUNT NUMBER CHANGED!\r\n\r\nIf you continue, all expenses in account ",
    .mergeMessagePiece = " all expenses in account ",
    .deleteWarning = "WARNING: All expenses assigned to this account will be deleted.\r\n\r\n"
                     "ARE YOU SURE YOU WANT TO DELETE THIS ACCOUNT?",
};

const AccountKindRow IncomeAccounts{
    .code = "I",
    .name = "income",
    .accounts = &Database::ACCI,
    .buffer = &Database::AcciBuf,
    .open = OpenACCI,
    .load = LoadACCI,
    .store = StoreACCI,
    .transactions = &IncomeRecords,
    .flagCaption = "Taxable",
    .flagHeading = "Taxable",
    .renumberMessageStart =
        "ACCOUNT NUMBER CHANGED!\r\n\r\nIf you continue, all income in account ",
    .mergeMessagePiece = " all income in account ",
    .deleteWarning = "WARNING: All income assigned to this account will be deleted.\r\n\r\n"
                     "ARE YOU SURE YOU WANT TO DELETE THIS ACCOUNT?",
};

const AccountKindRow& AccountKindOf(std::string_view accountKind) {
    // Only the exact code "E" gives expense accounts; any other text, even "e" or an empty string,
    // gives income.
    return accountKind == ExpenseAccounts.code ? ExpenseAccounts : IncomeAccounts;
}

} // namespace plr
