#include "Accounts.h"

#include "Cascade.h"
#include "LedgerTexts.h"
#include "data/Convert.h"

namespace plr {

namespace {

// "expense account 5"
std::string accountName(const AccountKindRow& kind, int number) {
    return std::string(kind.name) + " account " + std::to_string(number);
}

// How to finish a renumber or merge that stopped: the account still has its old number.
std::string changeAgain(const AccountKindRow& kind, int oldNumber, int newNumber,
                        std::string_view again) {
    return "The account keeps number " + std::to_string(oldNumber) + "; some of its " +
           std::string(kind.transactions->noun) + " may be in account " +
           std::to_string(newNumber) + " already. " + std::string(again) + " again to finish.";
}

// Puts the buffer with the number into the record and writes it to the file.
long storeAccount(Database& db, const AccountKindRow& kind, long recNo, int number) {
    xbase::Data4& data = *kind.table(db).data;
    db.Rc = data.go(recNo);
    kind.record(db).AccNo = number;
    kind.store(db);
    data.refresh();
    ErrorExitTest(db);
    return data.recNo();
}

long addAccount(Database& db, const AccountKindRow& kind, int number, MessageSink& messages) {
    if (!AccountNumberFree(db, kind, number)) {
        messages.show(MsgType::Information, AccountExistsMessage, MsgButtons::Ok);
        return 0;
    }
    kind.record(db).AccNo = number;
    xbase::Data4& data = *kind.table(db).data;
    if (data.appendBlank() != xbase::r4success) {
        messages.show(MsgType::Warning, AddRecordFailedMessage, MsgButtons::Ok);
        return 0;
    }
    long recNo = 0;
    RunCascade(db, "Adding " + accountName(kind, number),
               "Look for the account in the list; if it is not there, add it again to finish.",
               [&] {
                   kind.store(db);
                   data.refresh();
                   ErrorExitTest(db);
                   recNo = data.recNo();
               });
    return recNo;
}

long renumberAccount(Database& db, const AccountKindRow& kind, long choice, int oldNumber,
                     int newNumber) {
    long recNo = 0;
    RunCascade(db,
               "Renumbering " + accountName(kind, oldNumber) + " to " + std::to_string(newNumber),
               changeAgain(kind, oldNumber, newNumber, "Renumber it"), [&] {
                   RenumberAccountRefs(db, kind, oldNumber, newNumber);
                   recNo = storeAccount(db, kind, choice, newNumber);
               });
    return recNo;
}

long mergeAccount(Database& db, const AccountKindRow& kind, long choice, long other, int oldNumber,
                  int newNumber) {
    long recNo = 0;
    RunCascade(db,
               "Merging " + accountName(kind, oldNumber) + " into account " +
                   std::to_string(newNumber),
               changeAgain(kind, oldNumber, newNumber,
                           "Change its number to " + std::to_string(newNumber)),
               [&] {
                   RenumberAccountRefs(db, kind, oldNumber, newNumber);
                   xbase::Data4& data = *kind.table(db).data;
                   db.Rc = data.go(other);
                   data.markDeleted();
                   db.PackOnExit = true;
                   recNo = storeAccount(db, kind, choice, newNumber);
               });
    return recNo;
}

} // namespace

int NextAccountNumber(Database& db, const AccountKindRow& kind) {
    const AccountTable& table = kind.table(db);
    db.Rc = table.data->bottom();
    return db.Rc == xbase::r4eof ? 1 : table.AccNo->asInt() + 1;
}

bool AccountNumberFree(Database& db, const AccountKindRow& kind, int number) {
    const AccountTable& table = kind.table(db);
    return !LiveNumberExists(*table.data, *table.AccNo, number);
}

long FindAccount(Database& db, const AccountKindRow& kind, int number) {
    return AccountNumberFree(db, kind, number) ? 0 : kind.table(db).data->recNo();
}

bool RenumberAccountRefs(Database& db, const AccountKindRow& kind, int oldNumber, int newNumber) {
    WalkTransactions(db, {kind.transactions}, [&](const TransactionFields& record) {
        if (record.account->asInt() == oldNumber)
            record.account->assignInt(newNumber);
    });
    return true;
}

void DeleteAccountRefs(Database& db, const AccountKindRow& kind, int number) {
    WalkTransactions(db, {kind.transactions}, [&](const TransactionFields& record) {
        if (!record.data->deleted() && record.account->asInt() == number) {
            record.data->markDeleted();
            db.PackOnExit = true;
        }
    });
}

bool AccountNumberExit(std::string& text, MessageSink& messages) {
    const int number = StrToInt(Trimmed(text));
    if (number <= 0) {
        messages.show(MsgType::Information, AccountNumberZeroMessage, MsgButtons::Ok);
        return false;
    }
    text = PadLeft(number, 4);
    return true;
}

long SaveAccount(Database& db, const AccountKindRow& kind, long choice, std::string_view numberText,
                 MessageSink& messages) {
    const std::string_view newText = Trimmed(numberText);
    const int newNumber = StrToInt(newText);
    if (choice == 0)
        return addAccount(db, kind, newNumber, messages);

    const AccountRecord& account = kind.record(db);
    const int oldNumber = account.AccNo;
    if (newNumber == oldNumber) {
        long recNo = 0;
        RunCascade(db, "Saving " + accountName(kind, oldNumber),
                   "Save the account again to finish.",
                   [&] { recNo = storeAccount(db, kind, choice, newNumber); });
        return recNo;
    }
    const std::string oldText = std::to_string(oldNumber);
    if (AccountNumberFree(db, kind, newNumber)) {
        if (messages.show(MsgType::Information, AccountRenumberMessage(kind, oldText, newText),
                          MsgButtons::OkCancel) != MsgResult::Ok)
            return 0;
        return renumberAccount(db, kind, choice, oldNumber, newNumber);
    }
    const long other = kind.table(db).data->recNo();
    if (messages.show(MsgType::Information,
                      AccountMergeMessage(kind, oldText, newText, Trimmed(account.AcDesc)),
                      MsgButtons::OkCancel) != MsgResult::Ok)
        return 0;
    return mergeAccount(db, kind, choice, other, oldNumber, newNumber);
}

bool DeleteAccountCascade(Database& db, const AccountKindRow& kind, long choice,
                          MessageSink& messages) {
    if (messages.show(MsgType::Warning, kind.deleteWarning, MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    const int number = kind.record(db).AccNo;
    RunCascade(db, "Deleting " + accountName(kind, number),
               "The account still exists; some of its " + std::string(kind.transactions->noun) +
                   " may be deleted already. Delete it again to finish.",
               [&] {
                   DeleteAccountRefs(db, kind, number);
                   xbase::Data4& data = *kind.table(db).data;
                   db.Rc = data.go(choice);
                   data.markDeleted();
                   db.PackOnExit = true;
                   data.refresh();
                   ErrorExitTest(db);
               });
    return true;
}

std::vector<AccountListRow> ListAccounts(Database& db, const AccountKindRow& kind) {
    xbase::Data4& data = *kind.table(db).data;
    const AccountRecord& account = kind.record(db);
    std::vector<AccountListRow> rows;
    for (db.Rc = data.top(); db.Rc == xbase::r4success; db.Rc = data.skip(1)) {
        kind.load(db);
        rows.push_back({account.AccNo, account.AcDesc, account.AcDed, data.recNo()});
    }
    return rows;
}

} // namespace plr
