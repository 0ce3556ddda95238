/*
 * Builds a small set of books for the tool tests and reads them back. MakeBooks creates the data
 * files and fills in accounts, folders and a fiscal year, and AddExpenses and AddIncome append
 * records. ReadExpenses and ReadIncome turn every stored record back into the same structs, so
 * tests can compare them directly. ReadFiles snapshots every file's bytes to show what a step left
 * untouched. BooksTest makes the books before each test and fixes the clock for its length.
 */
#include "Books.h"

#include "data/DateTime.h"
#include "data/xbase/Code4.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace plr::test {

namespace {

// Opens the table read-only with autoOpen off and walks it from top by skip. Deleted records are
// read too, and the readers report them with their flag. A table that cannot open throws with the
// engine's error text.
void readRecords(const std::filesystem::path& dir, std::string_view table,
                 const std::function<void(xbase::Data4&)>& read) {
    xbase::Code4 code4(dir);
    code4.readOnly(true);
    code4.autoOpen(false);
    xbase::Data4* data = code4.open(table);
    if (!data)
        throw std::runtime_error(code4.errorText());
    for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
        read(*data);
    code4.closeAll();
}

// Trims blanks at both ends, so "  1.00 " gives "1.00". An all-blank field becomes empty: the
// first erase removes everything, and the second then erases from position 0.
std::string text(xbase::Data4& data, const char* field) {
    std::string value = data.field(field)->str();
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

// Logical fields are stored as T or F.
const char* logical(bool value) {
    return value ? "T" : "F";
}

} // namespace

void PrintTo(const Expense& e, std::ostream* out) {
    *out << "{" << e.date << ", account " << e.account << ", " << e.amount << ", folder "
         << e.folder << (e.archive ? ", archived" : "") << (e.deleted ? ", deleted" : "") << "}";
}

void PrintTo(const Income& i, std::ostream* out) {
    *out << "{" << i.date << ", account " << i.account << ", " << i.amount << ", \""
         << i.description << "\", folder " << i.folder << (i.imported ? ", imported" : "")
         << (i.archive ? ", archived" : "") << (i.deleted ? ", deleted" : "") << "}";
}

// PayTo is always "Payee"; the deleted flag goes with the record, so the record is appended
// already deleted.
void AddExpenses(const std::filesystem::path& dir, const std::vector<Expense>& expenses) {
    std::vector<TestRecord> records;
    for (const Expense& e : expenses)
        records.push_back({{{"ExpDate", e.date},
                            {"AccNo", std::to_string(e.account)},
                            {"Amount", e.amount},
                            {"FolNo", std::to_string(e.folder)},
                            {"PayTo", "Payee"},
                            {"Archive", logical(e.archive)}},
                           e.deleted});
    AppendRecords(dir, "EXP5", records);
}

void AddIncome(const std::filesystem::path& dir, const std::vector<Income>& income) {
    std::vector<TestRecord> records;
    for (const Income& i : income)
        records.push_back({{{"IncDate", i.date},
                            {"IncAcc", std::to_string(i.account)},
                            {"IncAmt", i.amount},
                            {"IncDesc", i.description},
                            {"IncImp", logical(i.imported)},
                            {"FolNo", std::to_string(i.folder)},
                            {"Archive", logical(i.archive)}},
                           i.deleted});
    AppendRecords(dir, "INC5", records);
}

std::vector<Expense> ReadExpenses(const std::filesystem::path& dir) {
    std::vector<Expense> expenses;
    readRecords(dir, "EXP5", [&](xbase::Data4& data) {
        // Values are built in the Expense struct's field order, with text fields trimmed of the
        // field's padding.
        expenses.push_back({text(data, "ExpDate"), data.field("AccNo")->asInt(),
                            text(data, "Amount"), data.field("FolNo")->asInt(),
                            data.field("Archive")->isTrue(), data.deleted()});
    });
    return expenses;
}

std::vector<Income> ReadIncome(const std::filesystem::path& dir) {
    std::vector<Income> income;
    readRecords(dir, "INC5", [&](xbase::Data4& data) {
        income.push_back({text(data, "IncDate"), data.field("IncAcc")->asInt(),
                          text(data, "IncAmt"), text(data, "IncDesc"),
                          data.field("IncImp")->isTrue(), data.field("FolNo")->asInt(),
                          data.field("Archive")->isTrue(), data.deleted()});
    });
    return income;
}

void SetFiscalYear(const std::filesystem::path& dir, int month, int day) {
    AppendRecords(dir, "PLR1",
                  {{{{"FyMonth", std::to_string(month)}, {"FyDay", std::to_string(day)}}}});
}

// Reads only the top level, each file as binary bytes keyed by its file name.
FileBytes ReadFiles(const std::filesystem::path& dir) {
    FileBytes files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

void MakeBooks(const std::filesystem::path& dir) {
    CreateDataFiles(dir);
    // Expense accounts 5 and 7 and income accounts 3 and 4 are the numbers the test records use.
    AddAccounts(dir, "ACC", {{5, "Mileage"}, {7, "Supplies"}});
    AddAccounts(dir, "ACCI", {{3, "Sales"}, {4, "Consulting"}});
    AddFolders(dir, {{1, "Shop"}, {2, "Jobs"}});
    SetFiscalYear(dir, 1, 1);
}

void BooksTest::SetUp() {
    MakeBooks(dir.path());
    // The clock stands half a day past the start of the fixed date.
    SetClockForTesting([] { return EncodeDate(2026, 3, 15) + 0.5; });
}

void BooksTest::TearDown() {
    SetClockForTesting(nullptr);
}

} // namespace plr::test
