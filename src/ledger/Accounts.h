// Account maintenance of either chart of accounts: the number proposal and checks, the
// dialog's Save and Delete, and the cascades into the kind's transaction records. A
// renumbering, merge or deletion is one operation of the journal (data/Journal.h).
//
// The kind's accounts table must be open with its tag selected (the kind's open routine),
// as it is for the whole maintenance loop; the cascades open and close the kind's
// transaction table themselves. A cascade that fails part way is rolled back and ends the
// program (FatalError) with a report of what did not finish.
#pragma once

#include "AccountKind.h"
#include "data/Messages.h"

#include <string>
#include <string_view>
#include <vector>

namespace plr {

// One above the highest live account number; 1 when there is none. Gaps are not reused.
int NextAccountNumber(Database& db, const AccountKindRow& kind);

// No live account of the kind has the number. Moves the accounts table to the record the
// seek found (a merge deletes that record).
bool AccountNumberFree(Database& db, const AccountKindRow& kind, int number);

// The record number of the live account with the number, 0 when there is none.
long FindAccount(Database& db, const AccountKindRow& kind, int number);

// Gives every transaction record of the kind that carries oldNumber newNumber. True.
bool RenumberAccountRefs(Database& db, const AccountKindRow& kind, int oldNumber, int newNumber);

// Marks deleted every transaction record of the kind that carries the number and is not
// deleted yet; sets PackOnExit when it deletes any. Returns how many it deleted.
long DeleteAccountRefs(Database& db, const AccountKindRow& kind, int number);

// The number field's exit rule: text (trimmed) is read as a whole number, throwing
// ConversionError "'text' is not a valid integer value". A number above 0 is written back
// right-aligned in four characters and true returned; otherwise the information message
// "Account Number must be greater than zero." is shown and false returned.
bool AccountNumberExit(std::string& text, MessageSink& messages);

// Save of the account dialog. The kind's buffer holds the description and flag to save
// (trimmed) and, when editing, the account as loaded; choice is the kind's pick-list choice
// (0: a new account, else the edited account's record number); numberText is the number
// field's text, read as AccountNumberExit reads it (ConversionError before anything else).
//   new account: refused with "Account number already exists. ..." when a live account
//     has the number, else appended;
//   same number: description and flag written;
//   a free number: the renumber confirmation, then RenumberAccountRefs;
//   another live account's number: the merge confirmation, then RenumberAccountRefs, the
//     other account's record deleted (PackOnExit) and the edited one renumbered.
// A confirmation not answered OK leaves everything as it was. Returns the saved account's
// record number (the choice the list reopens on), or 0 when nothing was saved and the
// dialog stays open.
long SaveAccount(Database& db, const AccountKindRow& kind, long choice, std::string_view numberText,
                 MessageSink& messages);

// Delete of the account dialog: the kind's delete warning; on Yes the account's
// transactions and then the account record (choice) are marked deleted and PackOnExit is
// set. True when deleted (the kind's choice becomes 0).
bool DeleteAccountCascade(Database& db, const AccountKindRow& kind, long choice,
                          MessageSink& messages);

// A row of the account list: the account as stored, in tag order.
struct AccountListRow {
    int number;
    std::string description; // blank-padded as stored
    bool flag;
    long recNo;
};

// The live accounts of the kind in number order, each loaded through the kind's buffer
// (which holds the last one afterwards).
std::vector<AccountListRow> ListAccounts(Database& db, const AccountKindRow& kind);

} // namespace plr
