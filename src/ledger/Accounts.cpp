/*
 * Implements account maintenance for either chart by passing the kind's row down. chartOf presents
 * the kind's table, buffer, reference cascades and texts as a NumberedTable, and the generic Save
 * and Delete routines renumber, merge and delete through it. Number tests seek in the accounts
 * table's selected tag.
 */
#include "Accounts.h"

#include "Cascade.h"
#include "LedgerTexts.h"
#include "NumberedTable.h"
#include "data/Convert.h"

namespace plr {

namespace {

// Rewrites the account number in every transaction record of the kind that carries oldNumber,
// including records already marked deleted. Returns how many records changed.
long MoveAccountRefs(Database& db, const AccountKindRow& kind, int oldNumber, int newNumber) {
    return ChangeTransactions(
        db, {kind.transactions},
        [&](const TransactionFields& record) { return record.account->asInt() == oldNumber; },
        [&](const TransactionFields& record) { record.account->assignInt(newNumber); });
}

// The merge message reads the buffer's description, trimmed, when the message is built. It
// therefore names the account being edited at that moment.
NumberedTable chartOf(Database& db, const AccountKindRow& kind) {
    AccountRecord& account = kind.record(db);
    return {
        .data = *kind.table(db).data,
        .number = account.AccNo,
        .store = [&db, &kind] { kind.store(db); },
        .name = std::string(kind.name) + " account",
        .shortName = "account",
        .recordOne = std::string(kind.transactions->one),
        .recordMany = std::string(kind.transactions->many),
        .numberFree = [&db, &kind](int n) { return AccountNumberFree(db, kind, n); },
        .renumberRefs = [&db, &kind](int from,
                                     int to) { return MoveAccountRefs(db, kind, from, to); },
        .deleteRefs = [&db, &kind](int number) { return DeleteAccountRefs(db, kind, number); },
        .renumberMessage =
            [&kind](std::string_view from, std::string_view to) {
                return AccountRenumberMessage(kind, from, to);
            },
        .mergeMessage =
            [&kind, &account](std::string_view from, std::string_view to) {
                return AccountMergeMessage(kind, from, to, Trimmed(account.AcDesc));
            },
        .deleteWarning = kind.deleteWarning,
    };
}

} // namespace

int NextAccountNumber(Database& db, const AccountKindRow& kind) {
    const AccountTable& table = kind.table(db);
    db.Rc = table.data->bottom();
    // bottom() moves to the last record in tag order. An empty table (r4eof) gives 1; otherwise
    // the result is that number plus one, so accounts 3 and 12 give 13.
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
    MoveAccountRefs(db, kind, oldNumber, newNumber);
    return true;
}

long DeleteAccountRefs(Database& db, const AccountKindRow& kind, int number) {
    return ChangeTransactions(
        db, {kind.transactions},
        [&](const TransactionFields& record) {
            // Records already marked deleted are not matched. The returned count therefore holds
            // only the records this call deletes.
            return !record.data->deleted() && record.account->asInt() == number;
        },
        [&](const TransactionFields& record) {
            record.data->markDeleted();
            db.PackOnExit = true;
        });
}

bool AccountNumberExit(std::string& text, MessageSink& messages) {
    // StrToInt throws on text that is not a whole number, before any message is shown. For
    // example, " 7 " passes and is written back as 7 right-aligned in four characters, while "0"
    // or "-3" gets the message.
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
    const NumberedTable chart = chartOf(db, kind);
    // An edit goes to SaveNumbered, which chooses among keeping the number, renumbering and
    // merging.
    if (choice != 0)
        return SaveNumbered(db, chart, choice, newText, newNumber, messages);
    if (!AccountNumberFree(db, kind, newNumber)) {
        messages.show(MsgType::Information, AccountExistsMessage, MsgButtons::Ok);
        return 0;
    }
    // chart is const, so this assignment writes through the number field that chartOf bound to the
    // buffer's AccNo. The appended record gets the typed number.
    chart.number = newNumber;
    return AppendNumbered(db, chart, messages);
}

bool DeleteAccountCascade(Database& db, const AccountKindRow& kind, long choice,
                          MessageSink& messages) {
    return DeleteNumbered(db, chartOf(db, kind), choice, messages);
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
