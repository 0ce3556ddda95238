/*
 * Describes income and expense entry as two rows of values and routines, so one list-and-edit path
 * serves both. ListEntries gives the record numbers to show and EntryCells gives each row's text.
 * LoadEntry and ReadEntryFields fill the kind's buffer from the table or from the typed fields,
 * and SaveEntry and DeleteEntry write it back. Typed text is converted with checks that throw
 * ConversionError before the buffer changes. The list routines expect the kind's tables to be
 * open, as openAll opens them.
 */
#include "Entries.h"

#include "LedgerTexts.h"
#include "data/Convert.h"
#include "data/Journal.h"

namespace plr {

namespace {

constexpr std::string_view kListAmountFormat = "%12.2n";
constexpr std::size_t kTextWidth = 30;
// Eight digits, the same width to which CheckNumberExit pads.
constexpr long kHighestCheckNumber = 99999999;

// The amount fields hold ten characters with two decimals.
constexpr double kAmountAbove = 1e7;
// An amount must lie strictly between the two limits. For example, 9999999.99 passes and 10000000
// fails. Negative amounts allow one digit fewer, because the minus sign takes one of the ten
// characters.
constexpr double kAmountBelow = -1e6;

std::string DateCell(const xbase::Field4& field, const Locale& locale) {
    // A date field whose text is not a valid date is shown as stored, so the whole row does not
    // fail.
    try {
        return ShortDateText(DTOSToDate(field.view()), locale);
    } catch (const ConversionError&) {
        return field.str();
    }
}

std::string AmountCell(const xbase::Field4& field, const Locale& locale) {
    return FormatNumber(kListAmountFormat, field.asDouble(), locale);
}

std::string Number(long value) {
    return std::to_string(value);
}

// ---- Income

constexpr EntryColumn kIncomeColumns[] = {
    {"Date", 64, false},         {"Folder", 48, true}, {"Amount", 96, true},
    {"Description", 240, false}, {"RecNo", 80, true},  {"", 64, false},
};

void OpenIncomeTables(Database& db) {
    OpenINC5(db);
    OpenFOLDER(db);
    OpenACCI(db);
}

std::vector<std::string> IncomeCells(Database& db, const Locale& locale) {
    const IncomeTable& t = db.INC5;
    return {DateCell(*t.IncDate, locale),  Number(t.FolNo->asInt()),
            AmountCell(*t.IncAmt, locale), t.IncDesc->str(),
            Number(t.data->recNo()),       std::string()};
}

// A new record starts from an empty buffer dated now, in the folder the list is filtered on. That
// folder is -1 when the list shows every folder.
void StartIncome(Database& db, int folderFilter) {
    db.IncBuf = IncomeRecord{};
    db.IncBuf.IncDate = Now();
    db.IncBuf.FolNo = folderFilter;
}

void ClearIncomeForAnother(Database& db) {
    // The date, account and folder are kept for the next record after "Add another"; only the
    // amount and description are cleared.
    db.IncBuf.IncAmt = 0;
    db.IncBuf.IncDesc.clear();
}

// ---- Expenses

constexpr EntryColumn kExpenseColumns[] = {
    {"Date", 64, false},  {"Acc#", 32, true},      {"Fol#", 32, true},  {"Check#", 64, true},
    {"Amount", 72, true}, {"Paid To", 240, false}, {"RecNo", 80, true},
};

void OpenExpenseTables(Database& db) {
    OpenEXP5(db);
    OpenFOLDER(db);
    OpenACC(db);
}

std::vector<std::string> ExpenseCells(Database& db, const Locale& locale) {
    const ExpenseTable& t = db.EXP5;
    return {DateCell(*t.ExpDate, locale), Number(t.AccNo->asInt()),      Number(t.FolNo->asInt()),
            Number(t.CheckNo->asLong()),  AmountCell(*t.Amount, locale), t.PayTo->str(),
            Number(t.data->recNo())};
}

void StartExpense(Database& db, int folderFilter) {
    db.ExpBuf = ExpenseRecord{};
    db.ExpBuf.ExpDate = Now();
    db.ExpBuf.FolNo = folderFilter;
}

void ClearExpenseForAnother(Database& db) {
    // The date, account and folder are kept; the check number, payee, amount and memo are cleared.
    db.ExpBuf.CheckNo = 0;
    db.ExpBuf.PayTo.clear();
    db.ExpBuf.Amount = 0;
    db.ExpBuf.EMemo.clear();
}

// ---- Save's conversions

std::string FieldText(std::string_view typed) {
    const std::string_view text = Trimmed(typed);
    // The text is trimmed before the length test, so blanks around a 30-character entry are
    // allowed.
    if (text.size() > kTextWidth)
        throw ConversionError("'" + std::string(text) + "' is longer than " +
                              std::to_string(kTextWidth) + " characters");
    return std::string(text);
}

double AmountValue(std::string_view typed, const Locale& locale) {
    const double amount = StrToFloat(typed, locale);
    // Written as a negated range, so a NaN also fails the test.
    if (!(amount > kAmountBelow && amount < kAmountAbove))
        throw ConversionError("'" + std::string(Trimmed(typed)) +
                              "' is not an amount the amount field can hold");
    return amount;
}

// The check number field fills from the left as the user types, so a typed number may
// stand before blanks as well as after them.
std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? text : text.substr(0, last + 1);
}

std::int32_t CheckNumberValue(std::string_view typed) {
    // The text is read without its trailing blanks, so "123" followed by blanks is read as 123.
    // Values below zero or above eight digits throw.
    const int number = StrToInt(WithoutTrailingBlanks(typed));
    if (number < 0 || number > kHighestCheckNumber)
        throw ConversionError("'" + std::string(Trimmed(typed)) +
                              "' is not a check number of up to eight digits");
    return number;
}

DateTime DateValue(std::string_view typed, const Locale& locale) {
    return CenturyWindow(StrToDate(typed, locale));
}

void ReadIncomeFields(Database& db, const EntryFields& fields, const Locale& locale) {
    // The routine works on a copy and assigns it only at the end. A ConversionError from any field
    // therefore leaves the buffer unchanged.
    IncomeRecord record = db.IncBuf;
    record.IncAcc = ItemNumber(fields.accountItem);
    record.IncDate = DateValue(fields.date, locale);
    record.IncAmt = AmountValue(fields.amount, locale);
    record.IncDesc = FieldText(fields.description);
    record.FolNo = ItemNumber(fields.folderItem);
    // A saved record has Archive cleared, so ListEntries lists it again.
    record.Archive = false;
    db.IncBuf = record;
}

void ReadExpenseFields(Database& db, const EntryFields& fields, const Locale& locale) {
    ExpenseRecord record = db.ExpBuf;
    record.CheckNo = CheckNumberValue(fields.checkNo);
    record.ExpDate = DateValue(fields.date, locale);
    record.PayTo = FieldText(fields.payTo);
    record.Amount = AmountValue(fields.amount, locale);
    record.EMemo = FieldText(fields.memo);
    record.AccNo = ItemNumber(fields.accountItem);
    record.FolNo = ItemNumber(fields.folderItem);
    record.Archive = false;
    db.ExpBuf = record;
}

xbase::Data4& RecordTable(Database& db, const EntryKindRow& kind) {
    return *kind.records->fields(db).data;
}

std::vector<std::string> NumberedItems(Database& db, xbase::Data4& data,
                                       const xbase::Field4& number, const xbase::Field4& name) {
    std::vector<std::string> items;
    for (db.Rc = data.top(); db.Rc == xbase::r4success; db.Rc = data.skip(1)) {
        // Deleted records are left out. Each item reads "number - name", with the number as the
        // field stores it, and ItemNumber reads that number back from the first four characters.
        if (!data.deleted())
            items.push_back(number.str() + " - " + name.str());
    }
    return items;
}

} // namespace

const EntryKindRow IncomeEntries{
    .name = "income",
    .accounts = &IncomeAccounts,
    .records = &IncomeRecords,
    .openAll = OpenIncomeTables,
    .load = LoadINC5,
    .store = StoreINC5,
    .read = ReadIncomeFields,
    .listCaption = "Select Item",
    .listWidth = 479,
    .listHeight = 375,
    .gridWidth = 441,
    .gridHeight = 321,
    .columns = kIncomeColumns,
    .recNoColumn = 4,
    .listTag = [](Database& db) { return db.INC5.IncDateTag; },
    .cells = IncomeCells,
    .archiveField = [](Database& db) { return db.INC5.Archive; },
    .start = StartIncome,
    .clearForAnother = ClearIncomeForAnother,
    .noAccountsMessage = "Income Accounts must be defined before entering Income Records",
    .noFoldersMessage = "Folders must be defined before entering Income Records",
    .addAnotherMessage = "Add another income record?",
};

const EntryKindRow ExpenseEntries{
    .name = "expense",
    .accounts = &ExpenseAccounts,
    .records = &ExpenseRecords,
    .openAll = OpenExpenseTables,
    .load = LoadEXP5,
    .store = StoreEXP5,
    .read = ReadExpenseFields,
    .listCaption = "Select Expense",
    .listWidth = 519,
    .listHeight = 375,
    .gridWidth = 481,
    .gridHeight = 321,
    .columns = kExpenseColumns,
    .recNoColumn = 6,
    .listTag = [](Database& db) { return db.EXP5.EDate; },
    .cells = ExpenseCells,
    .archiveField = [](Database& db) { return db.EXP5.Archive; },
    .start = StartExpense,
    .clearForAnother = ClearExpenseForAnother,
    .noAccountsMessage = "Expense Accounts must be defined before entering Expense Records",
    .noFoldersMessage = "Folders must be defined before entering Expense Records",
    .addAnotherMessage = "Add another expense record?",
};

EntryList ListEntries(Database& db, const EntryKindRow& kind, int folderFilter, long choice) {
    const TransactionFields fields = kind.records->fields(db);
    xbase::Data4& data = *fields.data;
    const xbase::Field4& archive = *kind.archiveField(db);
    // Selects the kind's list tag, then walks it, skipping archived records and, unless
    // folderFilter is -1, the records of other folders.
    data.select(kind.listTag(db));
    EntryList list;
    bool chosenListed = false;
    for (db.Rc = data.top(); db.Rc == xbase::r4success; db.Rc = data.skip(1)) {
        if (archive.isTrue() || (folderFilter != -1 && fields.folder->asInt() != folderFilter))
            continue;
        if (data.recNo() == choice) {
            list.current = static_cast<int>(list.recNos.size());
            chosenListed = true;
        }
        list.recNos.push_back(data.recNo());
    }
    // With no record chosen (choice below 1), the list starts on the last row, so five rows give
    // current 4. A chosen record that is filtered out leaves current as EntryList starts it.
    if (choice < 1 && !chosenListed && !list.recNos.empty())
        list.current = static_cast<int>(list.recNos.size()) - 1;
    return list;
}

std::vector<std::string> EntryCells(Database& db, const EntryKindRow& kind, long recNo,
                                    const Locale& locale) {
    db.Rc = RecordTable(db, kind).go(recNo);
    return kind.cells(db, locale);
}

std::vector<std::string> AccountItems(Database& db, const AccountKindRow& kind) {
    const AccountTable& t = kind.table(db);
    return NumberedItems(db, *t.data, *t.AccNo, *t.AcDesc);
}

std::vector<std::string> FolderItems(Database& db) {
    return NumberedItems(db, *db.FOLDER.data, *db.FOLDER.FolNo, *db.FOLDER.FolName);
}

int ItemNumber(std::string_view item) {
    // Reads the first four characters of an item as NumberedItems builds it. Text there that is
    // not a number throws from StrToInt.
    return StrToInt(item.substr(0, 4));
}

int ItemIndex(std::span<const std::string> items, int number) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        int itemNumber = 0;
        if (TryStrToInt(std::string_view(items[i]).substr(0, 4), itemNumber) &&
            itemNumber == number)
            return static_cast<int>(i);
    }
    // An item list with no match gives index 0, the first item, not a not-found value.
    return 0;
}

void LoadEntry(Database& db, const EntryKindRow& kind, long recNo) {
    db.Rc = RecordTable(db, kind).go(recNo);
    kind.load(db);
}

void ReadEntryFields(Database& db, const EntryKindRow& kind, const EntryFields& fields,
                     const Locale& locale) {
    kind.read(db, fields, locale);
}

long SaveEntry(Database& db, const EntryKindRow& kind, long choice, MessageSink& messages) {
    xbase::Data4& data = RecordTable(db, kind);
    if (choice > 0) {
        // A positive choice rewrites that record. Otherwise a blank record is appended, and if the
        // append fails a warning is shown and 0 is returned with nothing stored.
        db.Rc = data.go(choice);
    } else if (data.appendBlank() != xbase::r4success) {
        messages.show(MsgType::Warning, AddRecordFailedMessage, MsgButtons::Ok);
        return 0;
    }
    kind.store(db);
    // The record reaches the file now, not when the list next moves the table: a saved
    // record survives whatever happens while the user answers "Add another".
    data.refresh();
    ErrorExitTest(db);
    // The number of the saved record, which is the new record's number after an append.
    return data.recNo();
}

void DeleteEntry(Database& db, const EntryKindRow& kind, long recNo) {
    // Runs the deletion as one journal operation named by kind and record number. The last
    // argument reopens the kind's tables through openAll.
    RunOperation(
        db, {.what = "deletion of " + std::string(kind.name) + " record " + std::to_string(recNo)},
        [&](JournalEntry&) {
            xbase::Data4& data = RecordTable(db, kind);
            db.Rc = data.go(recNo);
            data.markDeleted();
            data.refresh();
            ErrorExitTest(db);
            return 1L;
        },
        [&db, &kind] { kind.openAll(db); });
    // The record is only marked deleted. The flag is set only after RunOperation returns, so it
    // stays as it was when that call throws.
    db.PackOnExit = true;
}

std::string CheckNumberExit(std::string_view text) {
    // For example, "42" followed by blanks becomes 42 right-aligned in eight characters.
    return PadLeft(StrToInt(WithoutTrailingBlanks(text)), 8);
}

bool AmountLooksNegative(std::string_view text) {
    // A minus sign anywhere in the text counts, so "12-" counts as well as "-12".
    return text.find('-') != std::string_view::npos;
}

} // namespace plr
