/*
 * Builds the benchmark database in an emptied directory: creates every table of the schema, fills
 * the expense accounts, income accounts and folders with numbered rows and EXP5 and INC5 with
 * count generated rows each, then closes them and has the program's rebuild write the index files.
 * With Spread::AllInOne every transaction carries account 1 and folder 1; otherwise both come from
 * the generated row.
 */
#include "BenchTables.h"

#include "BenchSupport.h"
#include "ExpenseData.h"

#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/Tables.h"

#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

// Throws with the table and field names rather than giving callers a null field.
xbase::Field4& field(xbase::Data4& data, std::string_view name) {
    xbase::Field4* f = data.field(name);
    if (!f)
        throw std::runtime_error(data.alias() + " has no field " + std::string(name));
    return *f;
}

void appendAccounts(xbase::Code4& code4, std::string_view table, int count) {
    xbase::Data4& data = *code4.find(table);
    for (int n = 1; n <= count; ++n) {
        data.appendBlank();
        field(data, "AccNo").assignInt(n);
        field(data, "AcDesc").assign("Account " + std::to_string(n));
        // Odd numbers get T: accounts 1, 3, 5 and so on are flagged.
        field(data, "AcDed").assign(n % 2 == 1 ? "T" : "F");
    }
}

void appendFolders(xbase::Code4& code4) {
    xbase::Data4& data = *code4.find("FOLDER");
    for (int n = 1; n <= kFolders; ++n) {
        data.appendBlank();
        field(data, "FolNo").assignInt(n);
        field(data, "FolName").assign("Folder " + std::to_string(n));
    }
}

void appendExpenses(xbase::Code4& code4, long count, Spread spread) {
    xbase::Data4& data = *code4.find("EXP5");
    // The fields are looked up once; each pass appends a blank record first so the assignments
    // fill the new one.
    xbase::Field4& date = field(data, "ExpDate");
    xbase::Field4& checkNo = field(data, "CheckNo");
    xbase::Field4& accNo = field(data, "AccNo");
    xbase::Field4& folNo = field(data, "FolNo");
    xbase::Field4& payTo = field(data, "PayTo");
    xbase::Field4& amount = field(data, "Amount");
    xbase::Field4& memo = field(data, "EMemo");
    xbase::Field4& archive = field(data, "Archive");
    for (long i = 0; i < count; ++i) {
        // expenseRow depends only on i and count, so INC5 record i shares its date and amount with
        // EXP5 record i.
        const ExpenseRow row = expenseRow(i, count);
        data.appendBlank();
        date.assign(row.dtos);
        checkNo.assignLong(row.checkNo);
        accNo.assignInt(spread == Spread::AllInOne ? 1 : row.accNo);
        folNo.assignInt(spread == Spread::AllInOne ? 1 : row.folNo);
        payTo.assign(row.payTo);
        amount.assignDouble(row.amount);
        memo.assign(row.memo);
        archive.assign(row.archive ? "T" : "F");
    }
}

// The income records take the dates and amounts of the expense rows, and accounts of their
// own.
void appendIncome(xbase::Code4& code4, long count, Spread spread) {
    xbase::Data4& data = *code4.find("INC5");
    xbase::Field4& incAcc = field(data, "IncAcc");
    xbase::Field4& date = field(data, "IncDate");
    xbase::Field4& desc = field(data, "IncDesc");
    xbase::Field4& amount = field(data, "IncAmt");
    xbase::Field4& folNo = field(data, "FolNo");
    xbase::Field4& imported = field(data, "IncImp");
    xbase::Field4& archive = field(data, "Archive");
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        data.appendBlank();
        // Cash rows have check number 0 and land on account 1; check 1005 gives 1005 % 20 = 5, so
        // account 6.
        incAcc.assignInt(spread == Spread::AllInOne ? 1 : 1 + row.checkNo % kIncomeAccounts);
        date.assign(row.dtos);
        desc.assign(row.memo);
        amount.assignDouble(row.amount);
        // Derived from the row's account and folder, always within 1 through kFolders.
        folNo.assignInt(spread == Spread::AllInOne ? 1 : 1 + (row.accNo + row.folNo) % kFolders);
        imported.assign("F");
        archive.assign(row.archive ? "T" : "F");
    }
}

} // namespace

// Filled without index files, which the program's rebuild then makes.
void makeTables(const fs::path& dir, long count, Spread spread) {
    makeEmptyDirectory(dir);
    {
        // The scope closes the tables and ends code4 before Database opens the same files.
        xbase::Code4 code4(dir);
        for (const TableSchema& schema : AllTables())
            if (!code4.create(schema.name, schema.fields))
                throw std::runtime_error(code4.errorText());
        appendAccounts(code4, "ACC", kAccounts);
        appendAccounts(code4, "ACCI", kIncomeAccounts);
        appendFolders(code4);
        appendExpenses(code4, count, spread);
        appendIncome(code4, count, spread);
        code4.closeAll();
    }
    Database db(dir);
    NoProgress quiet;
    // The tables were created without index files; this rebuild makes them.
    RebuildIndexes(db, false, quiet);
    // Flushes the new files so their write-back does not fall into a later measurement.
    settleDisk();
}

} // namespace plr::bench
