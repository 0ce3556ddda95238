/*
 * Opens the data tables and moves records between their fields and the record buffers. Each table
 * is described by constant rows: its field and tag names, plus pointers to members of its handle
 * struct. One template, openTable, then fills any of the handle structs. It opens the file, looks
 * up each field and tag, checks each tag's key expression against the schema, selects the row's
 * tag and goes to the top record. Any failure along the way closes every table and throws
 * FatalError. The Load and Store routines copy each field by type, and FirstFreeFolNo walks FOLDER
 * in tag order.
 */
#include "Tables.h"

#include "Messages.h"
#include "Schema.h"
#include "Staging.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace plr {

namespace {

// ---- What each open routine looks up ------------------------------------------------------

template <class Handles> struct FieldRow {
    // The member pointer lets one routine store the looked-up field into whichever handle struct
    // the row is for.
    std::string_view name;
    xbase::Field4* Handles::*handle;
};

template <class Handles> struct TagRow {
    std::string_view name;      // as looked up; tag names are matched ignoring case
    std::string_view shownName; // in the fatal message when the lookup fails
    xbase::Tag4* Handles::*handle;
};

template <class Handles> struct OpenRow {
    std::string_view table;
    std::string_view shownName;
    bool withIndexes; // false: open without the group file and its tags
    std::span<const FieldRow<Handles>> fields;
    std::span<const TagRow<Handles>> tags;
    xbase::Tag4* Handles::*selected; // nullptr: record-number order
};

constexpr FieldRow<AccountTable> accountFields[] = {
    {"AccNo", &AccountTable::AccNo},
    {"AcDesc", &AccountTable::AcDesc},
    {"AcDed", &AccountTable::AcDed},
};
// ACC and ACCI both fill AccountTable::AccTag under different tag names. "AcciTag" still finds the
// schema's "AccITag" because tag names are matched ignoring case.
constexpr TagRow<AccountTable> accTags[] = {{"AccTag", "AccTag.Ntx", &AccountTable::AccTag}};
constexpr TagRow<AccountTable> acciTags[] = {{"AcciTag", "AcciTag.Ntx", &AccountTable::AccTag}};

constexpr OpenRow<AccountTable> accRow{
    .table = "ACC",
    .shownName = "ACC.DBF",
    .withIndexes = true,
    .fields = accountFields,
    .tags = accTags,
    .selected = &AccountTable::AccTag,
};
constexpr OpenRow<AccountTable> acciRow{
    .table = "ACCI",
    .shownName = "ACCI.DBF",
    .withIndexes = true,
    .fields = accountFields,
    .tags = acciTags,
    .selected = &AccountTable::AccTag,
};

constexpr FieldRow<FolderTable> folderFields[] = {
    {"FolNo", &FolderTable::FolNo},
    {"FolName", &FolderTable::FolName},
};
constexpr TagRow<FolderTable> folderTags[] = {{"FolTag", "FolTag.Ntx", &FolderTable::FolTag}};
constexpr OpenRow<FolderTable> folderRow{
    .table = "FOLDER",
    .shownName = "FOLDER.DBF",
    .withIndexes = true,
    .fields = folderFields,
    .tags = folderTags,
    .selected = &FolderTable::FolTag,
};

constexpr FieldRow<ExpenseTable> expenseFields[] = {
    {"ExpDate", &ExpenseTable::ExpDate}, {"CheckNo", &ExpenseTable::CheckNo},
    {"AccNo", &ExpenseTable::AccNo},     {"FolNo", &ExpenseTable::FolNo},
    {"PayTo", &ExpenseTable::PayTo},     {"Amount", &ExpenseTable::Amount},
    {"EMemo", &ExpenseTable::EMemo},     {"Archive", &ExpenseTable::Archive},
};
constexpr TagRow<ExpenseTable> expenseTags[] = {
    {"eDate", "eDate.Ntx", &ExpenseTable::EDate},
    {"eAcc", "eAcc.Ntx", &ExpenseTable::EAcc},
};
constexpr OpenRow<ExpenseTable> expenseRow{
    .table = "EXP5",
    .shownName = "EXP5.DBF",
    .withIndexes = true,
    .fields = expenseFields,
    .tags = expenseTags,
    .selected = &ExpenseTable::EDate,
};

constexpr FieldRow<IncomeTable> incomeFields[] = {
    {"IncAcc", &IncomeTable::IncAcc},   {"IncImp", &IncomeTable::IncImp},
    {"IncDate", &IncomeTable::IncDate}, {"IncDesc", &IncomeTable::IncDesc},
    {"IncAmt", &IncomeTable::IncAmt},   {"FolNo", &IncomeTable::FolNo},
    {"Archive", &IncomeTable::Archive},
};
constexpr TagRow<IncomeTable> incomeTags[] = {
    {"IncDate", "IncDate.Ntx", &IncomeTable::IncDateTag},
    {"IncAcc", "IncAcc.Ntx", &IncomeTable::IncAccTag},
};
constexpr OpenRow<IncomeTable> incomeRow{
    .table = "INC5",
    .shownName = "INC5.DBF",
    .withIndexes = true,
    .fields = incomeFields,
    .tags = incomeTags,
    .selected = &IncomeTable::IncDateTag,
};

constexpr FieldRow<SetupTable> setupFields[] = {
    {"FyMonth", &SetupTable::FyMonth},
    {"FyDay", &SetupTable::FyDay},
    {"FontName", &SetupTable::FontName},
    {"FontSize", &SetupTable::FontSize},
};
// No tags and no selected tag, so PLR1 opens without its group file and stays in record-number
// order.
constexpr OpenRow<SetupTable> setupRow{
    .table = "PLR1",
    .shownName = "PLR1.DBF",
    .withIndexes = false,
    .fields = setupFields,
    .tags = {},
    .selected = nullptr,
};

// ---- The open routine ---------------------------------------------------------------------

[[noreturn]] void closeAllAndThrow(Database& db, const std::string& text) {
    // The message is what the user must see; a failure while closing must not replace it.
    try {
        db.Code4Handle.closeAll();
    } catch (const std::exception&) {
    }
    throw FatalError(text);
}

xbase::Data4* openData(Database& db, std::string_view table, std::string_view shownName,
                       bool withIndexes) {
    xbase::Code4& code4 = db.Code4Handle;
    // Automatic opening of the group file is switched off for this one open and back on straight
    // after. The next open then gets its indexes again, and this happens before the error check so
    // a failed open cannot leave it off.
    if (!withIndexes)
        code4.autoOpen(false);
    xbase::Data4* data = code4.open(table);
    if (!withIndexes)
        code4.autoOpen(true);
    // A negative library error or a null handle both count as failure, and the message names the
    // row's shown file name.
    if (code4.errorCode() < 0 || !data)
        FatalOpenError(db, shownName);
    return data;
}

xbase::Field4* lookupField(Database& db, xbase::Data4& data, std::string_view name,
                           std::string_view shownTable) {
    xbase::Field4* field = data.field(name);
    // A missing field gets its own message naming the field, rather than the generic open failure.
    if (!field) {
        db.Code4Handle.errorCode();
        closeAllAndThrow(db, "Unable to open file " + std::string(shownTable) + "\r\n" +
                                 "The table has no field " + std::string(name) + ".\r\n" +
                                 "Program will now terminate.");
    }
    return field;
}

xbase::Tag4* lookupTag(Database& db, xbase::Data4& data, std::string_view name,
                       std::string_view shownName) {
    xbase::Tag4* tag = data.tag(name);
    // Tag lookup fails the same way as a file open: the message carries the tag's shown file name,
    // such as "eDate.Ntx".
    if (db.Code4Handle.errorCode() < 0 || !tag)
        FatalOpenError(db, shownName);
    return tag;
}

// Drops all whitespace and uppercases the rest, so "STR(ACCNO, 4)" and "str(accno,4)" both become
// "STR(ACCNO,4)" and compare equal.
std::string compactUpper(std::string_view text) {
    std::string result;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// An index file of the right name but another key (files swapped or copied from another
// table) would give wrong orders and seeks: it cannot be used.
void checkTagKey(Database& db, std::string_view table, const xbase::Tag4& tag,
                 std::string_view shownName) {
    // Only a schema tag of the same name is checked. A name the schema does not list is never
    // matched here and passes. For IncAcc, "Str(IncAcc,4,0)+DTOS(INCDATE)" is expected as
    // "STR(INCACC,4,0)+DTOS(INCDATE)".
    for (const auto& expected : SchemaOf(table).tags)
        if (compactUpper(expected.name) == compactUpper(tag.name()) &&
            compactUpper(expected.expression) != compactUpper(tag.expression()))
            FatalOpenError(db, shownName);
}

// Failures throw from inside the lookups, so reaching the end means every field and tag was found,
// and the result is always true.
template <class Handles> bool openTable(Database& db, const OpenRow<Handles>& row, Handles& h) {
    h.data = openData(db, row.table, row.shownName, row.withIndexes);
    for (const auto& field : row.fields)
        h.*field.handle = lookupField(db, *h.data, field.name, row.shownName);
    for (const auto& tag : row.tags) {
        h.*tag.handle = lookupTag(db, *h.data, tag.name, tag.shownName);
        checkTagKey(db, row.table, *(h.*tag.handle), tag.shownName);
    }
    // After select, top positions in the chosen tag's order, or in record order when the row
    // selects none; the code top returns is kept in Rc.
    h.data->select(row.selected ? h.*row.selected : nullptr);
    db.Rc = h.data->top();
    return true;
}

// ---- Load and store by field type ---------------------------------------------------------

constexpr std::size_t textLimit = 63;
// The Store routines use this limit only for PLR1's FontName.
constexpr std::size_t setupTextLimit = 59;

void loadText(const xbase::Field4& field, std::string& text) {
    // The field's whole text is taken, padding included.
    text.assign(field.view());
}

void storeText(xbase::Field4& field, const std::string& text, std::size_t limit = textLimit) {
    // Stored as a zero-terminated text: nothing after a NUL reaches the file.
    std::string_view stored(text.c_str());
    // A 70-character text keeps its first 63 characters; "AB", a NUL and "CD" stores as "AB". Any
    // cut to the field width is left to assign.
    field.assign(stored.substr(0, std::min(stored.size(), limit)));
}

DateTime loadDate(const xbase::Field4& field) {
    return DTOSToDate(field.view());
}

void storeDate(xbase::Field4& field, DateTime date) {
    field.assign(DateToDTOS(date));
}

void storeLogical(xbase::Field4& field, bool value) {
    // Logical fields are written as the single characters T and F.
    field.assign(value ? "T" : "F");
}

// Shared by ACC and ACCI: the caller picks the table's handles and buffer.
void loadAccount(const AccountTable& t, AccountRecord& r) {
    r.AccNo = t.AccNo->asInt();
    loadText(*t.AcDesc, r.AcDesc);
    r.AcDed = t.AcDed->isTrue();
}

void storeAccount(AccountTable& t, const AccountRecord& r) {
    t.AccNo->assignInt(r.AccNo);
    storeText(*t.AcDesc, r.AcDesc);
    storeLogical(*t.AcDed, r.AcDed);
}

} // namespace

Database::Database(std::filesystem::path directory) : Code4Handle(std::move(directory)) {
    // A restore or upgrade that died after its new tables were complete is finished before
    // any table is opened. One that cannot be finished now is tried again by the next run.
    try {
        // Only FileError is swallowed here; any other exception leaves the constructor.
        FinishStaging(Code4Handle.directory());
    } catch (const FileError&) {
    }
}

bool OpenACC(Database& db) {
    return openTable(db, accRow, db.ACC);
}
bool OpenACCI(Database& db) {
    return openTable(db, acciRow, db.ACCI);
}
bool OpenFOLDER(Database& db) {
    return openTable(db, folderRow, db.FOLDER);
}
bool OpenEXP5(Database& db) {
    return openTable(db, expenseRow, db.EXP5);
}
bool OpenINC5(Database& db) {
    return openTable(db, incomeRow, db.INC5);
}
bool OpenPLR1(Database& db) {
    return openTable(db, setupRow, db.PLR1);
}

void LoadACC(Database& db) {
    loadAccount(db.ACC, db.AccBuf);
}
void LoadACCI(Database& db) {
    loadAccount(db.ACCI, db.AcciBuf);
}
void StoreACC(Database& db) {
    storeAccount(db.ACC, db.AccBuf);
}
void StoreACCI(Database& db) {
    storeAccount(db.ACCI, db.AcciBuf);
}

void LoadFOLDER(Database& db) {
    const FolderTable& t = db.FOLDER;
    FolderRecord& r = db.FolderBuf;
    r.FolNo = t.FolNo->asInt();
    loadText(*t.FolName, r.FolName);
}

void StoreFOLDER(Database& db) {
    FolderTable& t = db.FOLDER;
    const FolderRecord& r = db.FolderBuf;
    t.FolNo->assignInt(r.FolNo);
    storeText(*t.FolName, r.FolName);
}

void LoadEXP5(Database& db) {
    const ExpenseTable& t = db.EXP5;
    ExpenseRecord& r = db.ExpBuf;
    r.ExpDate = loadDate(*t.ExpDate);
    // Read with asLong into the buffer's 32-bit check number, since the field is 8 digits wide.
    r.CheckNo = t.CheckNo->asLong();
    r.AccNo = t.AccNo->asInt();
    r.FolNo = t.FolNo->asInt();
    loadText(*t.PayTo, r.PayTo);
    r.Amount = t.Amount->asDouble();
    loadText(*t.EMemo, r.EMemo);
    r.Archive = t.Archive->isTrue();
}

void StoreEXP5(Database& db) {
    ExpenseTable& t = db.EXP5;
    const ExpenseRecord& r = db.ExpBuf;
    storeDate(*t.ExpDate, r.ExpDate);
    t.CheckNo->assignLong(r.CheckNo);
    t.AccNo->assignInt(r.AccNo);
    t.FolNo->assignInt(r.FolNo);
    storeText(*t.PayTo, r.PayTo);
    t.Amount->assignDouble(r.Amount);
    storeText(*t.EMemo, r.EMemo);
    storeLogical(*t.Archive, r.Archive);
}

void LoadINC5(Database& db) {
    const IncomeTable& t = db.INC5;
    IncomeRecord& r = db.IncBuf;
    r.IncAcc = t.IncAcc->asInt();
    r.IncDate = loadDate(*t.IncDate);
    loadText(*t.IncDesc, r.IncDesc);
    r.IncAmt = t.IncAmt->asDouble();
    r.FolNo = t.FolNo->asInt();
    r.IncImp = t.IncImp->isTrue();
    r.Archive = t.Archive->isTrue();
}

void StoreINC5(Database& db) {
    IncomeTable& t = db.INC5;
    const IncomeRecord& r = db.IncBuf;
    t.IncAcc->assignInt(r.IncAcc);
    storeDate(*t.IncDate, r.IncDate);
    storeText(*t.IncDesc, r.IncDesc);
    t.IncAmt->assignDouble(r.IncAmt);
    t.FolNo->assignInt(r.FolNo);
    storeLogical(*t.IncImp, r.IncImp);
    storeLogical(*t.Archive, r.Archive);
}

void LoadPLR1(Database& db) {
    const SetupTable& t = db.PLR1;
    SetupRecord& r = db.SetupBuf;
    r.FyMonth = t.FyMonth->asInt();
    r.FyDay = t.FyDay->asInt();
    loadText(*t.FontName, r.FontName);
    r.FontSize = t.FontSize->asInt();
}

void StorePLR1(Database& db) {
    SetupTable& t = db.PLR1;
    const SetupRecord& r = db.SetupBuf;
    t.FyMonth->assignInt(r.FyMonth);
    t.FyDay->assignInt(r.FyDay);
    // FontName alone uses the shorter limit; the other texts keep 63.
    storeText(*t.FontName, r.FontName, setupTextLimit);
    t.FontSize->assignInt(r.FontSize);
}

// Relies on FolTag ascending order: numbers 1, 2, 4 return 3 at the third record, 1, 2, 3 return 4
// after the end, and an empty table returns 1. Rc is left at the code of the last top or skip.
int FirstFreeFolNo(Database& db) {
    xbase::Data4& folders = *db.FOLDER.data;
    int n = 1;
    for (db.Rc = folders.top(); db.Rc != xbase::r4eof; db.Rc = folders.skip(1)) {
        if (db.FOLDER.FolNo->asInt() != n)
            return n;
        ++n;
    }
    return n;
}

void FatalOpenError(Database& db, std::string_view name) {
    // The name is the shown file or index name of a table row, such as "EXP5.DBF" or "FolTag.Ntx".
    closeAllAndThrow(db, "Unable to open file " + std::string(name) + "\r\n" +
                             "Program will now terminate.");
}

void ErrorExitTest(Database& db) {
    xbase::Code4& code4 = db.Code4Handle;
    // peekErrorCode only looks, so when no error is pending the library's state is left as it was.
    if (code4.peekErrorCode() >= 0)
        return;
    // The text is read before the code is taken. When the library gives no text, the message falls
    // back to the number, such as "Table library error -120".
    std::string text = code4.errorText();
    int code = code4.errorCode();
    if (text.empty())
        text = "Table library error " + std::to_string(code);
    closeAllAndThrow(db, text);
}

} // namespace plr
