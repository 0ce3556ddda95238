/*
 * Creates a fresh data directory holding every table in AllTables(), filled from SampleData. The
 * directory is made first, then refused if any table or index file already exists. One Code4 then
 * creates each table in schema order. Each table gets its records before its indexes, and is
 * closed to write it out. Every library failure becomes a thrown error that carries the library's
 * state and names the file.
 */
#include "Init.h"

#include "ToolError.h"
#include "data/Schema.h"

#include <cstdio>

namespace plr::cli {

namespace {

using xbase::Code4;
using xbase::Data4;
using xbase::Field4;

void requireSuccess(bool ok, Code4& code4, const std::string& failure) {
    if (!ok)
        ThrowLibraryError(code4, failure);
}

void makeDirectory(const std::filesystem::path& dir) {
    std::error_code error;
    // create_directories reports no error when the directory already exists.
    std::filesystem::create_directories(dir, error);
    if (error)
        throw ToolError("cannot create data directory " + dir.string() + ": " + error.message());
}

void refuseExistingFiles(const std::filesystem::path& dir) {
    for (const auto& schema : AllTables()) {
        std::vector<std::string> files{std::string(schema.name) + ".dbf"};
        files.insert(files.end(), schema.indexFiles.begin(), schema.indexFiles.end());
        for (const auto& file : files) {
            // The lookup ignores case, so a file whose name differs only in letter case also
            // counts as existing.
            const auto existing = xbase::findFileIgnoringCase(dir, file);
            if (std::filesystem::exists(existing))
                throw ToolError(existing.string() +
                                " already exists: init never overwrites a data directory's files");
        }
    }
}

Field4& fieldOf(Data4& table, std::string_view name) {
    // A schema field the table lacks is refused with both the file and the field named.
    Field4* field = table.field(name);
    requireSuccess(field != nullptr, table.code4(),
                   table.path().filename().string() + " has no field " + std::string(name));
    return *field;
}

void appendRecord(Data4& table) {
    // The fields assigned after this call fill the new blank record.
    requireSuccess(table.appendBlank() == xbase::r4success, table.code4(),
                   "cannot add a record to " + table.path().filename().string());
}

std::string dtosText(std::chrono::year_month_day date) {
    char text[16];
    // Zero-padded year, month and day with no separators, the eight-character form the date fields
    // take; month 3 and day 5 become "0305".
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

const char* logicalText(bool value) {
    return value ? "T" : "F";
}

// Serves both ACC and ACCI, which share these field names.
void appendAccounts(Data4& table, const std::vector<SampleAccount>& accounts) {
    Field4& number = fieldOf(table, "ACCNO");
    Field4& description = fieldOf(table, "ACDESC");
    Field4& flag = fieldOf(table, "ACDED");
    for (const auto& account : accounts) {
        appendRecord(table);
        number.assignInt(account.number);
        description.assign(account.description);
        flag.assign(logicalText(account.flag));
    }
}

void appendFolders(Data4& table, const std::vector<SampleFolder>& folders) {
    Field4& number = fieldOf(table, "FOLNO");
    Field4& name = fieldOf(table, "FOLNAME");
    for (const auto& folder : folders) {
        appendRecord(table);
        number.assignInt(folder.number);
        name.assign(folder.name);
    }
}

void appendIncome(Data4& table, const std::vector<SampleIncome>& records) {
    Field4& account = fieldOf(table, "INCACC");
    Field4& date = fieldOf(table, "INCDATE");
    Field4& description = fieldOf(table, "INCDESC");
    Field4& amount = fieldOf(table, "INCAMT");
    Field4& folder = fieldOf(table, "FOLNO");
    Field4& imported = fieldOf(table, "INCIMP");
    Field4& archived = fieldOf(table, "ARCHIVE");
    for (const auto& record : records) {
        appendRecord(table);
        account.assignInt(record.account);
        date.assign(dtosText(record.date));
        description.assign(record.description);
        amount.assignDouble(record.amount);
        folder.assignInt(record.folder);
        // Sample income is never marked imported or archived.
        imported.assign(logicalText(false));
        archived.assign(logicalText(false));
    }
}

void appendExpenses(Data4& table, const std::vector<SampleExpense>& records) {
    Field4& date = fieldOf(table, "EXPDATE");
    Field4& checkNo = fieldOf(table, "CHECKNO");
    Field4& account = fieldOf(table, "ACCNO");
    Field4& folder = fieldOf(table, "FOLNO");
    Field4& payTo = fieldOf(table, "PAYTO");
    Field4& amount = fieldOf(table, "AMOUNT");
    Field4& memo = fieldOf(table, "EMEMO");
    Field4& archived = fieldOf(table, "ARCHIVE");
    for (const auto& record : records) {
        appendRecord(table);
        date.assign(dtosText(record.date));
        checkNo.assignLong(record.checkNo);
        account.assignInt(record.account);
        folder.assignInt(record.folder);
        payTo.assign(record.payTo);
        amount.assignDouble(record.amount);
        memo.assign(record.memo);
        archived.assign(logicalText(false));
    }
}

// The program reads the first settings record and never adds one. A fiscal year from
// January 1st; no report font, so the desktop's default font is used.
void appendSettings(Data4& table) {
    appendRecord(table);
    fieldOf(table, "FYMONTH").assignInt(1);
    fieldOf(table, "FYDAY").assignInt(1);
    fieldOf(table, "FONTSIZE").assignInt(0);
}

// Any other schema name gets no records, so its table is created empty.
void appendRecords(Data4& table, std::string_view name, const SampleData& data) {
    if (name == "ACC")
        appendAccounts(table, data.expenseAccounts);
    else if (name == "ACCI")
        appendAccounts(table, data.incomeAccounts);
    else if (name == "FOLDER")
        appendFolders(table, data.folders);
    else if (name == "EXP5")
        appendExpenses(table, data.expenses);
    else if (name == "INC5")
        appendIncome(table, data.income);
    else if (name == "PLR1")
        appendSettings(table);
}

void createTable(Code4& code4, const TableSchema& schema, const SampleData& data) {
    const std::string file = std::string(schema.name) + ".dbf";
    Data4* table = code4.create(schema.name, schema.fields);
    requireSuccess(table != nullptr, code4, "cannot create " + file);
    appendRecords(*table, schema.name, data);
    // Runs after the records are appended, so the index covers them. Tables with no tags get no
    // index files.
    if (!schema.tags.empty())
        requireSuccess(table->createIndex(schema.group, schema.tags) == xbase::r4success, code4,
                       "cannot create the index files of " + file);
    requireSuccess(table->close() == xbase::r4success, code4, "cannot write " + file);
}

} // namespace

void InitDataDirectory(const std::filesystem::path& dir, const SampleData& data) {
    makeDirectory(dir);
    // Runs before Code4 is constructed, so nothing is created in a directory that already holds
    // data.
    refuseExistingFiles(dir);
    Code4 code4(dir);
    for (const auto& schema : AllTables())
        createTable(code4, schema, data);
}

} // namespace plr::cli
