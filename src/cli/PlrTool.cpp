/*
 * Puts all of plrtool behind one entry point. It builds a CLI11 parser with the built-in
 * subcommands (init, reindex, pack, check, dump) and the command objects, each of which adds its
 * own subcommand and options to the same app. After parsing, any writing command first has an
 * unfinished operation rolled back. Exactly one chosen command is then dispatched in a fixed
 * order. Every failure after parsing is printed as "plrtool: <message>" on err with exit code 1.
 */
#include "PlrTool.h"

#include "AccountCommands.h"
#include "BulkCommands.h"
#include "Check.h"
#include "DataDirectory.h"
#include "Dump.h"
#include "EntryCommands.h"
#include "FileMaintenanceCommands.h"
#include "FolderCommands.h"
#include "HistoryCommands.h"
#include "Init.h"
#include "LedgerCommands.h"
#include "ReportTool.h"
#include "TerminalProgress.h"
#include "ToolError.h"
#include "data/Maintenance.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ctime>

namespace plr::cli {

namespace {

using namespace std::chrono;

// Options of the built-in subcommands, filled by CLI11 during parse. dir is shared with every
// command object by reference.
struct Options {
    std::string dir = ".";
    bool sample = false;
    std::string through;
    std::string table;
};

// The local calendar date; localtime_r is the POSIX, thread-safe form.
year_month_day today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

// An empty through means --through was not given, so the sample ends today; without --sample the
// tables are created empty.
int runInit(const Options& options, std::ostream& out) {
    const SampleData data =
        options.sample
            ? MakeSampleData(options.through.empty() ? today() : IsoDateArgument(options.through))
            : SampleData{};
    InitDataDirectory(options.dir, data);
    out << "Created the tables in " << options.dir;
    if (options.sample)
        out << " with " << data.income.size() << " income and " << data.expenses.size()
            << " expense records";
    out << ".\n";
    return 0;
}

// The second RequireDataTables argument is false here, where pack and RunOnBooks pass true.
int runReindex(const Options& options, std::ostream& out, Progress& progress) {
    RequireDataTables(ExistingDataDirectory(options.dir), false);
    Database db(options.dir);
    RebuildIndexes(db, false, progress);
    out << "Rebuilt the index and group files in " << options.dir << ".\n";
    return 0;
}

int runPack(const Options& options, std::ostream& out, Progress& progress) {
    RequireDataTables(ExistingDataDirectory(options.dir), true);
    Database db(options.dir);
    PackAll(db, progress);
    out << "Packed the tables in " << options.dir << ".\n";
    return 0;
}

// Only the file name of each problem is printed. Any problem makes the exit code 1, so scripts can
// test the result.
int runCheck(const Options& options, std::ostream& out) {
    const auto problems = CheckDataDirectory(ExistingDataDirectory(options.dir));
    for (const auto& problem : problems)
        out << problem.file.filename().string() << ": " << problem.message << '\n';
    if (problems.empty())
        out << "All tables, index files and group files in " << options.dir << " are sound.\n";
    else
        out << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " found in "
            << options.dir << ".\n";
    return problems.empty() ? 0 : 1;
}

int runDump(const Options& options, std::ostream& out) {
    DumpTable(ExistingDataDirectory(options.dir), options.table, out);
    return 0;
}

} // namespace

int RunPlrTool(std::vector<std::string> args, std::ostream& out, std::ostream& err,
               bool progressBar) {
    Options options;
    CLI::App app{"The PLR bookkeeping tables on the command line.", "plrtool"};
    // Lets the main app's options, such as --dir, also be given after the subcommand.
    app.fallthrough();
    // At most one subcommand. Zero is accepted by the parser and is refused by the final throw
    // below instead.
    app.require_subcommand(0, 1);
    app.add_option("--dir", options.dir, "Data directory (default: the current directory)");

    CLI::App* init = app.add_subcommand(
        "init", "Create the six tables with their index files, empty or with sample data");
    CLI::Option* sample = init->add_flag(
        "--sample", options.sample,
        "Fill them with a year of a small landscaping business's books, up to today");
    // needs() makes --through without --sample a parse error.
    init->add_option("--through", options.through,
                     "Last day of the sample data instead of today, as 2026-03-31")
        ->needs(sample);

    CLI::App* reindex =
        app.add_subcommand("reindex", "Rebuild every index file and group file from the tables");
    CLI::App* pack = app.add_subcommand(
        "pack", "Remove the records marked deleted for good and rebuild the index files");

    CLI::App* check = app.add_subcommand(
        "check", "Verify every table, index file and group file; exit code 0 when all is sound");

    CLI::App* dump = app.add_subcommand(
        "dump", "Print a table as CSV, deleted records flagged with * in the first column");
    dump->add_option("TABLE", options.table, "ACC, ACCI, FOLDER, EXP5, INC5 or PLR1")->required();

    // The command objects register their subcommands in their constructors, so they must exist
    // before parse and stay alive through run.
    const AccountCommands account(app, options.dir);
    const FolderCommands folder(app, options.dir);
    const EntryCommands income(app, options.dir, IncomeCommandRow);
    const EntryCommands expense(app, options.dir, ExpenseCommandRow);
    const ReportTool report(app, options.dir);
    const BulkCommands bulk(app, options.dir);
    const FileMaintenanceCommands fileMaintenance(app, options.dir);
    const HistoryCommands history(app, options.dir);

    try {
        // CLI11's vector form of parse takes the arguments from the back, so they are reversed
        // first.
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::CallForHelp& help) {
        // Prints the help to out and returns CLI11's exit code for it.
        return app.exit(help, out, err);
    } catch (const CLI::ParseError& error) {
        err << "plrtool: " << error.what() << "\nRun with --help for more information.\n";
        return 1;
    }

    TerminalProgress bar(err);
    NoProgress silent;
    // Long commands receive either the terminal bar on err or a progress that draws nothing.
    Progress& progress = progressBar ? static_cast<Progress&>(bar) : silent;
    // init, check, dump and report are not in this list, so they run without recovery.
    try {
        // As the program's start does: an operation left unfinished is rolled back first.
        if (*reindex || *pack || history.writes() || account.writes() || folder.writes() ||
            income.writes() || expense.writes() || bulk.chosen() || fileMaintenance.writes())
            RecoverBeforeWriting(options.dir, out);
        if (*init)
            return runInit(options, out);
        if (*reindex)
            return runReindex(options, out, progress);
        if (*pack)
            return runPack(options, out, progress);
        if (*check)
            return runCheck(options, out);
        if (*dump)
            return runDump(options, out);
        if (account.chosen())
            return account.run(out);
        if (folder.chosen())
            return folder.run(out);
        if (income.chosen())
            return income.run(out);
        if (expense.chosen())
            return expense.run(out);
        if (report.chosen())
            return report.run(out, progress);
        if (bulk.chosen())
            return bulk.run(out, progress);
        if (fileMaintenance.chosen())
            return fileMaintenance.run(out, progress);
        if (history.chosen())
            return history.run(out);
        // Reached when the parse chose no subcommand.
        throw ToolError("no command given (init, reindex, pack, check, dump, account, folder, "
                        "income, expense, report, rate-change, import-payments, archive, "
                        "dearchive, backup, restore, erase, upgrade, history or undo); see "
                        "--help");
    } catch (const std::exception& error) {
        err << "plrtool: " << error.what() << '\n';
    }
    return 1;
}

} // namespace plr::cli
