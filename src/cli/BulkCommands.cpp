/*
 * Carries out the bulk subcommands. The constructor registers rate-change, import-payments,
 * archive and dearchive with shared option members, and run dispatches to the parsed one. Each
 * handler turns the typed dates and numbers into the dialog's field values. Inside RunOnBooks it
 * takes its tables with takeTables, opens them, matches the typed account and folder against the
 * listed items, and lets the shared core functions check the request. A run without --yes stops
 * with a ToolError saying what would change; with --yes the core function writes and a one-line
 * summary is printed.
 */
#include "BulkCommands.h"

#include "DataDirectory.h"
#include "LedgerCommands.h"
#include "ToolError.h"
#include "data/Convert.h"
#include "ledger/Entries.h"
#include "ledger/LedgerTexts.h"
#include "tools/Archive.h"
#include "tools/PaymentImport.h"
#include "tools/RateChange.h"

#include <initializer_list>

namespace plr::cli {

namespace {

namespace fs = std::filesystem;

// The rate field as NumberFieldText checks it: five places and four decimals, so 0.575 fits and a
// fifth decimal does not.
constexpr NumberFieldShape rateField{
    .noun = "rate", .places = 5, .decimals = 4, .format = RateFormat, .example = "0.575"};

// Ends every dry-run message; the leading newline puts it on its own line.
constexpr std::string_view goAhead = "\nNothing was changed; add --yes to go ahead.";

// The tables for this program alone until the command ends; one another program has open
// is refused by name before anything is read.
void takeTables(Database& db, std::initializer_list<std::string_view> tables) {
    // The mode is set on the shared handle before the test opens; each table is closed again at
    // once, and the handlers open what they use afterwards.
    db.Code4Handle.accessMode(1);
    for (std::string_view table : tables)
        OpenExistingTable(db.Code4Handle, table).close();
}

// Example: 1 and "expense" give "1 expense"; 0 and 3 give "0 expenses" and "3 expenses".
std::string counted(long count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "income account 3 (Sales)" from the box's item "   3 - Sales ...".
std::string namedItem(const std::string& what, const std::string& item) {
    // The description starts after the seven-character "   3 - " prefix, so substr(7) leaves
    // "Sales ...", which is trimmed and converted for the terminal.
    return what + " " + std::to_string(ItemNumber(item)) + " (" +
           TerminalText(Trimmed(std::string_view(item).substr(7))) + ")";
}

std::string datedRange(const std::string& from, const std::string& through) {
    return "dated " + from + " through " + through;
}

// A pmt.dbf, or a directory that holds one.
fs::path paymentFileArgument(const std::string& typed) {
    // Made absolute so the summary names the file in full.
    const fs::path path = fs::absolute(typed);
    std::error_code error;
    // The error_code keeps a missing or unreadable path from throwing here: it does not count as a
    // directory and is returned unchanged.
    if (fs::is_directory(path, error)) {
        if (auto file = PaymentFileIn(path))
            return *file;
        throw ToolError(TerminalText(NotValidPaymentFileMessage(SystemMessageText(path.string()))));
    }
    return path;
}

} // namespace

BulkCommands::BulkCommands(CLI::App& app, const std::string& dir) : dir_(dir) {
    // Every subcommand binds --from and --through to the same two members, since only one of them
    // is parsed in a run.
    const auto range = [this](CLI::App* command, const std::string& what) {
        command->add_option("--from", from_, "First day of the " + what + ", as 2026-01-01")
            ->required();
        command->add_option("--through", through_, "Last day, as 2026-12-31")->required();
    };
    const auto yes = [this](CLI::App* command) {
        command->add_flag("--yes", yes_, "Go ahead (without it, only say what would change)");
    };

    rateChange_ = app.add_subcommand(
        "rate-change", "Scale the amounts of one expense account's expenses of a date range by "
                       "new rate / old rate");
    rateChange_->add_option("--account", account_, "The expense account")->required();
    rateChange_->add_option("--old", oldRate_, "The old rate, as 0.5 (up to four decimals)")
        ->required();
    rateChange_->add_option("--new", newRate_, "The new rate, as 0.575")->required();
    range(rateChange_, "expenses' dates");
    yes(rateChange_);

    import_ = app.add_subcommand(
        "import-payments",
        "Turn the payments of a date range in a Korvel or Lumbo pmt.dbf into income records, "
        "replacing what an earlier import made for those dates");
    import_->add_option("--file", file_, "The pmt.dbf, or the directory that holds it")->required();
    range(import_, "payments' dates");
    import_->add_option("--account", account_, "The income account to book them to")->required();
    import_->add_option("--folder", folder_, "The folder to put them in")->required();
    yes(import_);

    archive_ = app.add_subcommand(
        "archive", "Archive the income and expense records of a date range: the lists no "
                   "longer show them");
    range(archive_, "records' dates");
    yes(archive_);
    deArchive_ = app.add_subcommand(
        "dearchive", "Bring the archived income and expense records of a date range back into "
                     "the lists");
    range(deArchive_, "records' dates");
    yes(deArchive_);
}

bool BulkCommands::chosen() const {
    return rateChange_->parsed() || import_->parsed() || archive_->parsed() || deArchive_->parsed();
}

int BulkCommands::run(std::ostream& out, Progress& progress) const {
    // run expects chosen() to be true: when neither rate-change nor import-payments was parsed,
    // the else branch runs the archive code, and archive_->parsed() tells archive from dearchive.
    // It always returns 0; failures surface as the exceptions the handlers throw.
    if (rateChange_->parsed())
        rateChange(out);
    else if (import_->parsed())
        importPayments(out, progress);
    else
        archive(out, progress, archive_->parsed());
    return 0;
}

void BulkCommands::rateChange(std::ostream& out) const {
    // The typed values become the dialog's field texts, in the default locale's formats, before
    // the books are opened.
    const Locale locale = Locale::Default();
    RateChangeFields fields;
    fields.oldRate = NumberFieldText(oldRate_, rateField, locale);
    fields.newRate = NumberFieldText(newRate_, rateField, locale);
    fields.from = ShortDateText(WindowedDateArgument(from_), locale);
    fields.through = ShortDateText(WindowedDateArgument(through_), locale);
    RunOnBooks(dir_, [&](Database& db) {
        takeTables(db, {"ACC", "EXP5"});
        OpenACC(db);
        OpenEXP5(db);
        const std::vector<std::string> accounts = AccountItems(db, ExpenseAccounts);
        // With no expense accounts there is nothing to choose from, so the command stops before
        // the request is read.
        if (accounts.empty())
            throw ToolError(TerminalText(NoExpenseAccountsMessage));
        fields.accountItem = ChosenAccountItem(accounts, account_, ExpenseAccounts);

        CommandLineMessages messages(out, yes_);
        // ReadRateChange applies the dialog's checks to the fields; an empty result means they
        // refused.
        const std::optional<RateChange> change = ReadRateChange(fields, locale, messages);
        if (!change)
            messages.refuse();
        // Each amount is scaled by new / old; for example 100.00 with old 0.5 and new 0.575
        // becomes 115.00. A non-empty UnfitAmountMessage stops the command before any write.
        const std::vector<RescaledExpense> expenses = RescaledExpenses(db, *change);
        if (const std::string unfit = UnfitAmountMessage(db, expenses, locale); !unfit.empty())
            throw ToolError(TerminalText(unfit));
        const std::string what = counted(static_cast<long>(expenses.size()), "expense") + " of " +
                                 namedItem("expense account", fields.accountItem) + " " +
                                 datedRange(from_, through_);
        // The dry run ends here, naming the count and the factor, for example "times 0.575 / 0.5".
        if (!yes_)
            throw ToolError("this changes the amounts of " + what + ": each amount times " +
                            std::string(Trimmed(fields.newRate)) + " / " +
                            std::string(Trimmed(fields.oldRate)) + std::string(goAhead));
        if (!ApplyRateChange(db, *change, locale, messages))
            messages.refuse();
        out << "Changed the amounts of " << what << ".\n";
    });
}

void BulkCommands::importPayments(std::ostream& out, Progress& progress) const {
    const Locale locale = Locale::Default();
    PaymentImportRequest request;
    // Range and file are settled before the books are opened, so a directory without a payment
    // file stops the command before the data is touched.
    request.range = {WindowedDateArgument(from_), WindowedDateArgument(through_)};
    request.file = paymentFileArgument(file_);
    RunOnBooks(dir_, [&](Database& db) {
        takeTables(db, {"INC5", "FOLDER", "ACCI"});
        OpenINC5(db);
        OpenFOLDER(db);
        OpenACCI(db);
        const std::vector<std::string> accounts = AccountItems(db, IncomeAccounts);
        const std::vector<std::string> folders = FolderItems(db);
        // An import needs both an account and a folder to book to, so either list being empty
        // stops it.
        if (accounts.empty())
            throw ToolError(TerminalText(NoIncomeAccountsMessage));
        if (folders.empty())
            throw ToolError(TerminalText(NoImportFoldersMessage));
        const std::string account = ChosenAccountItem(accounts, account_, IncomeAccounts);
        const std::string folder = ChosenFolderItem(folders, folder_);
        // Only the item numbers go into the request, for example 3 for "   3 - Sales".
        request.account = ItemNumber(account);
        request.folder = ItemNumber(folder);

        CommandLineMessages messages(out, yes_);
        const std::optional<PaymentImport> import = ReadPayments(db, request, messages);
        if (!import)
            messages.refuse();
        // The earlier imports are counted only for the message, so that walk reports no progress;
        // the import itself gets the caller's progress.
        NoProgress silent;
        const long earlier = static_cast<long>(EarlierImports(db, request.range, silent).size());
        const std::string payments =
            counted(static_cast<long>(import->payments.size()), "payment") + " " +
            datedRange(from_, through_);
        const std::string into =
            "into " + namedItem("income account", account) + ", " + namedItem("folder", folder);
        const std::string replaced =
            counted(earlier, "income record") + " imported earlier for those dates";
        // Without --yes the message names the payment count, the file, the target account and
        // folder, and how many earlier records would be deleted.
        if (!yes_)
            throw ToolError("this imports " + payments + " from " + request.file.string() + " " +
                            into + ", and deletes the " + replaced + std::string(goAhead));
        if (!RunPaymentImport(db, *import, progress, messages))
            messages.refuse();
        out << "Imported " << payments << " " << into << "; deleted the " << replaced
            << " (marked deleted until plrtool pack).\n";
    });
}

void BulkCommands::archive(std::ostream& out, Progress& progress, bool archiving) const {
    // The two mode rows carry the verb and what the core does; the same range and code serve both
    // subcommands.
    const ArchiveModeRow& mode = archiving ? ArchiveMode : DeArchiveMode;
    const DateRange range{WindowedDateArgument(from_), WindowedDateArgument(through_)};
    RunOnBooks(dir_, [&](Database& db) {
        takeTables(db, {"EXP5", "INC5"});
        const auto described = [&](const ArchiveCounts& counts) {
            return "the " + std::to_string(counts.expenses) + " expense and " +
                   std::to_string(counts.income) + " income records " + datedRange(from_, through_);
        };
        const std::string verb(mode.verb);
        // The dry run only counts, and says how many records would have their flag changed.
        if (!yes_) {
            const ArchiveCounts counts = CountArchiveRecords(db, mode, range);
            throw ToolError("this " + verb + "s " + described(counts) + " (the flag of " +
                            std::to_string(counts.changed) + " of them changes)" +
                            std::string(goAhead));
        }
        const ArchiveCounts counts = ArchiveRecords(db, mode, range, progress);
        // The verb is capitalized and given a "d", so a verb "archive" prints as "Archived".
        out << static_cast<char>(std::toupper(verb[0])) << verb.substr(1) << "d "
            << described(counts) << "; the flag of " << counts.changed << " of them changed.\n";
    });
}

} // namespace plr::cli
