// The two charts of accounts: expense accounts (ACC, whose accounts the records of EXP5
// carry) and income accounts (ACCI, carried by INC5). Everything that differs between them
// is a row of values, so the list, the dialog, the cascades and plrtool are written once
// and driven by the kind's row.
#pragma once

#include "data/Tables.h"

#include <string_view>

namespace plr {

// A transaction table while it is open: its handle and the fields the cascades test.
struct TransactionFields {
    xbase::Data4* data;
    xbase::Field4* account;
    xbase::Field4* folder;
};

// EXP5 or INC5, as the cascades of accounts and folders reach them.
struct TransactionTableRow {
    std::string_view name; // "EXP5" or "INC5"
    std::string_view noun; // "expenses" or "income"
    std::string_view one;  // one record, as the undo question counts them: "expense"
    std::string_view many; // and several: "expenses"
    bool (*open)(Database&);
    TransactionFields (*fields)(Database&); // the table must be open
};

extern const TransactionTableRow ExpenseRecords;
extern const TransactionTableRow IncomeRecords;

struct AccountKindRow {
    std::string_view code; // the AccountKind text: "E" or "I"
    std::string_view name; // "expense" or "income", for reports of failures and plrtool

    AccountTable Database::*accounts;
    AccountRecord Database::*buffer;
    bool (*open)(Database&);
    void (*load)(Database&);
    void (*store)(Database&);
    const TransactionTableRow* transactions;

    std::string_view flagCaption; // the dialog's CheckBox1
    std::string_view flagHeading; // column 2 of the account list
    std::string_view renumberMessageStart;
    std::string_view mergeMessagePiece;
    std::string_view deleteWarning;

    AccountTable& table(Database& db) const { return db.*accounts; }
    AccountRecord& record(Database& db) const { return db.*buffer; }
};

extern const AccountKindRow ExpenseAccounts;
extern const AccountKindRow IncomeAccounts;

// "E" is the expense kind; any other text the income kind.
const AccountKindRow& AccountKindOf(std::string_view accountKind);

} // namespace plr
