/*
 * Runs the income and expense subcommands from one class, set up by an EntryCommandRow: its kind
 * table, summary, text options and whether a check number applies. The constructor registers list,
 * add and delete; run opens the kind's tables in RunOnBooks and calls list, add or remove. list
 * and the delete confirmation show records through the kind's list cells. add fills the dialog's
 * fields from the typed values and saves through the same functions the dialog uses.
 */
#include "EntryCommands.h"

#include "LedgerCommands.h"
#include "ToolError.h"
#include "data/Convert.h"
#include "ledger/LedgerTexts.h"

#include <algorithm>
#include <cctype>

namespace plr::cli {

namespace {

// Six places with the sign, the point and two decimals make the nine characters of %9.2f.
constexpr NumberFieldShape amountField{
    .noun = "amount", .places = 6, .decimals = 2, .format = "%9.2f", .example = "1234.56 or -12.5"};
// Eight digits give the 0 to 99999999 range the error message names.
constexpr std::size_t checkNumberDigits = 8;

// Each entry binds an option to a member of EntryFields: the constructor parses into that member
// of texts_, and add copies it into the fields it saves.
constexpr EntryTextOption incomeTexts[] = {
    {"--desc", &EntryFields::description, "description", "Description, up to 30 characters"},
};
constexpr EntryTextOption expenseTexts[] = {
    {"--payto", &EntryFields::payTo, "payee", "Paid to, up to 30 characters"},
    {"--memo", &EntryFields::memo, "memo", "Memo, up to 30 characters"},
};

// The typed date as the dialog's date field holds it after its exit rule.
std::string dateFieldText(const std::string& typed, const Locale& locale) {
    return ShortDateText(WindowedDateArgument(typed), locale);
}

std::string checkNumberFieldText(const std::string& typed) {
    const std::string_view text = Trimmed(typed);
    // An empty, too long or non-digit text is refused; " 42 " is accepted as 42 after trimming.
    if (text.empty() || text.size() > checkNumberDigits || !AllDigits(text))
        throw ToolError("a check number runs from 0 to 99999999, not " + std::string(text));
    return CheckNumberExit(text);
}

// A cell as the terminal shows it: trailing blanks of the stored texts dropped, and in
// CSV also the blanks that right-align the numbers.
std::string shownCell(std::string_view cell, bool csv) {
    // In CSV the leading blanks go too, so " 12.50" becomes "12.50"; for the terminal only
    // trailing blanks go, which keeps the numbers right-aligned.
    std::string text = TerminalText(cell);
    if (csv)
        return std::string(Trimmed(text));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The list's named columns, with their indexes among the record's cells.
std::vector<std::size_t> namedColumns(const EntryKindRow& kind) {
    std::vector<std::size_t> named;
    // Columns without a heading are left out; the kept indexes still point into the full cell
    // list.
    for (std::size_t i = 0; i < kind.columns.size(); ++i)
        if (!kind.columns[i].heading.empty())
            named.push_back(i);
    return named;
}

std::vector<std::string> shownRow(Database& db, const EntryKindRow& kind, long recNo, bool csv) {
    const std::vector<std::string> cells = EntryCells(db, kind, recNo, Locale::Default());
    std::vector<std::string> row;
    for (std::size_t i : namedColumns(kind))
        row.push_back(shownCell(cells[i], csv));
    return row;
}

// "Date: 3/5/26, Folder: 1, ...", the record's list row without its record number.
std::string describedRecord(Database& db, const EntryKindRow& kind, long recNo) {
    // Taken in CSV form, so numbers lose their aligning blanks.
    const std::vector<std::string> row = shownRow(db, kind, recNo, true);
    const std::vector<std::size_t> named = namedColumns(kind);
    std::string text;
    for (std::size_t i = 0; i < named.size(); ++i)
        if (static_cast<int>(named[i]) != kind.recNoColumn)
            text += (text.empty() ? "" : ", ") + std::string(kind.columns[named[i]].heading) +
                    ": " + row[i];
    return text;
}

} // namespace

const EntryCommandRow IncomeCommandRow{
    .kind = &IncomeEntries,
    .summary = "List, add or delete income records",
    .texts = incomeTexts,
    .checkNumber = false,
};

const EntryCommandRow ExpenseCommandRow{
    .kind = &ExpenseEntries,
    .summary = "List, add or delete expense records",
    .texts = expenseTexts,
    .checkNumber = true,
};

EntryCommands::EntryCommands(CLI::App& app, const std::string& dir, const EntryCommandRow& row)
    : dir_(dir), row_(row) {
    const std::string name(row.kind->name);
    command_ = app.add_subcommand(name, std::string(row.summary));
    command_->require_subcommand(1);

    list_ = command_->add_subcommand("list", "The " + name +
                                                 " records that are not archived, with the "
                                                 "columns and in the order of the " +
                                                 name + " list");
    list_->add_option("--folder", folder_, "Only this folder's records (default: all folders)");
    list_->add_flag("--csv", csv_, "As CSV");

    add_ = command_->add_subcommand("add", "Add an " + name + " record as the " + name +
                                               " dialog saves it; prints its number");
    add_->add_option("--date", date_, "As 2026-03-31")->required();
    add_->add_option("--account", account_, "The number of an " + name + " account")->required();
    add_->add_option("--folder", folder_, "The number of a folder")->required();
    add_->add_option("--amount", amount_,
                     "As 1234.56 or -12.5: up to six places before the decimal point, sign "
                     "included, and up to two decimals")
        ->required();
    // Only kinds with checkNumber get --check: ExpenseCommandRow sets it, IncomeCommandRow does
    // not.
    if (row.checkNumber)
        add_->add_option("--check", checkNo_, "Check number, 0 to 99999999 (default: 0, none)");
    for (const EntryTextOption& text : row.texts)
        add_->add_option(std::string(text.option), texts_.*(text.field), std::string(text.help));

    delete_ = command_->add_subcommand("delete", "Delete an " + name + " record");
    delete_->add_option("RECNO", recNo_, "Its record number (the RecNo column of the list)")
        ->required();
    delete_->add_flag("--yes", yes_, "Go ahead (required)");
}

int EntryCommands::run(std::ostream& out) const {
    return RunOnBooks(dir_, [&](Database& db) {
        // The kind's tables are opened before any subcommand runs; the else branch means delete,
        // since exactly one subcommand is required.
        row_.kind->openAll(db);
        if (*list_)
            list(db, out);
        else if (*add_)
            add(db, out);
        else
            remove(db, out);
    });
}

void EntryCommands::list(Database& db, std::ostream& out) const {
    const EntryKindRow& kind = *row_.kind;
    // -1 lists every folder; a typed folder is matched against the folder items and its number is
    // used.
    const int filter =
        folder_.empty() ? -1 : ItemNumber(ChosenFolderItem(FolderItems(db), folder_));
    std::vector<ListingColumn> columns;
    for (std::size_t i : namedColumns(kind))
        columns.push_back({std::string(kind.columns[i].heading), kind.columns[i].rightAligned});
    std::vector<std::vector<std::string>> rows;
    for (long recNo : ListEntries(db, kind, filter, 0).recNos)
        rows.push_back(shownRow(db, kind, recNo, csv_));
    PrintListing(out, columns, rows, csv_);
}

void EntryCommands::add(Database& db, std::ostream& out) const {
    const EntryKindRow& kind = *row_.kind;
    const Locale locale = Locale::Default();
    EntryFields fields;
    // Typed values become the dialog's field texts before the accounts and folders are read.
    fields.date = dateFieldText(date_, locale);
    fields.amount = NumberFieldText(amount_, amountField, locale);
    if (row_.checkNumber)
        fields.checkNo = checkNumberFieldText(checkNo_);
    for (const EntryTextOption& text : row_.texts)
        fields.*(text.field) = EntryText(texts_.*(text.field), text.what);
    const std::vector<std::string> accounts = AccountItems(db, *kind.accounts);
    const std::vector<std::string> folders = FolderItems(db);
    // An empty account or folder list stops the add with the kind's own message.
    if (accounts.empty())
        throw ToolError(TerminalText(kind.noAccountsMessage));
    if (folders.empty())
        throw ToolError(TerminalText(kind.noFoldersMessage));
    fields.accountItem = ChosenAccountItem(accounts, account_, *kind.accounts);
    fields.folderItem = ChosenFolderItem(folders, folder_);

    // The buffer is prepared before ReadEntryFields fills it; SaveEntry with 0 adds a new record
    // and returns its number, with 0 meaning refusal.
    kind.start(db, -1);
    ReadEntryFields(db, kind, fields, locale);
    // false, since add has no --yes option.
    CommandLineMessages messages(out, false);
    const long recNo = SaveEntry(db, kind, 0, messages);
    if (recNo == 0)
        messages.refuse();
    out << "Added " << kind.name << " record " << recNo << ".\n";
}

void EntryCommands::remove(Database& db, std::ostream& out) const {
    const EntryKindRow& kind = *row_.kind;
    xbase::Data4& data = *kind.records->fields(db).data;
    int recNo = 0;
    // The text is trimmed before parsing; "abc" gives "'abc' is not a record number".
    if (!TryStrToInt(Trimmed(recNo_), recNo))
        throw ToolError("'" + recNo_ + "' is not a record number");
    const std::string record = std::string(kind.name) + " record " + std::to_string(recNo);
    const long count = data.recCount();
    // Record numbers run from 1 to recCount, deleted records included. With 12 records, 15 gives
    // "holds records 1 to 12"; an empty table gives "holds no records".
    if (recNo < 1 || recNo > count)
        throw ToolError("there is no " + record + " (" + std::string(kind.records->name) +
                        (count == 0 ? " holds no records)"
                                    : " holds records 1 to " + std::to_string(count) + ")"));
    // Going to the record makes it current, so deleted() and the description read it.
    db.Rc = data.go(recNo);
    if (data.deleted())
        throw ToolError(record + " is deleted already");
    // Without --yes the record's list values are shown and nothing is deleted.
    if (!yes_)
        throw ToolError("this deletes " + record + ": " + describedRecord(db, kind, recNo) +
                        "\nNothing was changed; add --yes to go ahead.");
    DeleteEntry(db, kind, recNo);
    out << "Deleted " << record << " (marked deleted until plrtool pack).\n";
}

} // namespace plr::cli
