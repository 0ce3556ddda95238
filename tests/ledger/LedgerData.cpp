/*
 * Puts accounts, folders and transactions into a data directory through AppendRecords, and reads
 * them back by opening one table at a time and walking it from top to bottom. The two transaction
 * tables name their account, amount and date fields differently, so namesOf maps a table name to
 * its field names for both the writer and the reader. Values are written in the same order they
 * are read back, so a read vector compares directly with the vector that was written.
 * ScriptedMessages records every message it is shown and answers questions from its queue.
 */
#include "LedgerData.h"

#include "../data/DataFiles.h"
#include "../data/TableSnapshot.h"
#include "data/Schema.h"
#include "data/xbase/Code4.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace plr::test {

namespace {

// One row for each transaction table: table is the lookup key and the other three are that table's
// field names.
struct TransactionFieldNames {
    std::string_view table, account, id, date;
};

// Only these two tables are known; any other name reaching namesOf throws.
constexpr TransactionFieldNames transactionFields[] = {
    {"EXP5", "AccNo", "Amount", "ExpDate"},
    {"INC5", "IncAcc", "IncAmt", "IncDate"},
};

const TransactionFieldNames& namesOf(std::string_view table) {
    for (const auto& names : transactionFields)
        if (names.table == table)
            return names;
    // Passing an accounts or folder table name, such as "ACC", ends here with invalid_argument.
    throw std::invalid_argument("no transaction table " + std::string(table));
}

// Every record in record order, without the index files.
void readRecords(const std::filesystem::path& dir, std::string_view table,
                 const std::function<void(xbase::Data4&)>& read) {
    xbase::Code4 code4(dir);
    // With autoOpen off the index files stay shut, so top and skip follow record order and deleted
    // records are visited as well.
    code4.autoOpen(false);
    xbase::Data4* data = code4.open(table);
    if (!data)
        throw std::runtime_error(code4.errorText());
    // The walk ends at the first return code other than r4success, which includes running off the
    // end of the table.
    for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
        read(*data);
    code4.closeAll();
}

std::string trimmed(std::string text) {
    // find_last_not_of gives npos for an all-blank text, and npos + 1 wraps to 0, so "   " becomes
    // "" while "Fuel   " becomes "Fuel".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

void AddAccounts(const std::filesystem::path& dir, std::string_view table,
                 const std::vector<Account>& accounts) {
    std::vector<TestRecord> records;
    for (const Account& a : accounts)
        records.push_back({{{"AccNo", std::to_string(a.number)},
                            {"AcDesc", a.description},
                            {"AcDed", a.flag ? "T" : "F"}},
                           a.deleted});
    AppendRecords(dir, table, records);
}

void AddFolders(const std::filesystem::path& dir, const std::vector<Folder>& folders) {
    std::vector<TestRecord> records;
    for (const Folder& f : folders)
        records.push_back({{{"FolNo", std::to_string(f.number)}, {"FolName", f.name}}, f.deleted});
    AppendRecords(dir, "FOLDER", records);
}

void AddTransactions(const std::filesystem::path& dir, std::string_view table,
                     const std::vector<Transaction>& transactions) {
    const TransactionFieldNames& names = namesOf(table);
    std::vector<TestRecord> records;
    for (const Transaction& t : transactions)
        records.push_back({{{std::string(names.account), std::to_string(t.account)},
                            {"FolNo", std::to_string(t.folder)},
                            {std::string(names.id), std::to_string(t.id)},
                            {std::string(names.date), "202603" + std::to_string(10 + t.id % 20)}},
                           t.deleted});
    AppendRecords(dir, table, records);
}

std::vector<Account> ReadAccounts(const std::filesystem::path& dir, std::string_view table) {
    std::vector<Account> accounts;
    readRecords(dir, table, [&](xbase::Data4& data) {
        // Stored text comes back padded with blanks, so it is trimmed before it can equal the
        // description that was written.
        accounts.push_back({data.field("AccNo")->asInt(), trimmed(data.field("AcDesc")->str()),
                            data.field("AcDed")->isTrue(), data.deleted()});
    });
    return accounts;
}

std::vector<Folder> ReadFolders(const std::filesystem::path& dir) {
    std::vector<Folder> folders;
    readRecords(dir, "FOLDER", [&](xbase::Data4& data) {
        folders.push_back(
            {data.field("FolNo")->asInt(), trimmed(data.field("FolName")->str()), data.deleted()});
    });
    return folders;
}

std::vector<Transaction> ReadTransactions(const std::filesystem::path& dir,
                                          std::string_view table) {
    const TransactionFieldNames& names = namesOf(table);
    std::vector<Transaction> transactions;
    readRecords(dir, table, [&](xbase::Data4& data) {
        // The id comes back from the amount field, mirroring AddTransactions, so a read
        // Transaction equals the one written.
        transactions.push_back({data.field(names.id)->asInt(), data.field(names.account)->asInt(),
                                data.field("FolNo")->asInt(), data.deleted()});
    });
    return transactions;
}

std::string Problems(const std::filesystem::path& dir) {
    return FileProblems(dir);
}

MsgResult ScriptedMessages::show(MsgType type, std::string_view text, MsgButtons buttons) {
    // Every message is recorded before it is answered, OK-only ones included, so tests can check
    // both texts and count.
    shown.push_back({type, std::string(text), buttons});
    // A message with only an OK button uses no scripted answer.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        // The fallback answer is No for a Yes/No question and Cancel otherwise, chosen so the code
        // under test backs out.
        return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    }
    // Answers are used first in, first out, in the order the constructor was given.
    const MsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace plr::test
