/*
 * Holds the fixed table of report commands, finds a command by name, and runs it. Each entry names
 * up to five table-opening functions and a builder. Running opens the listed tables in order and
 * then calls the builder. All tables are closed afterwards, whether the run succeeded or threw,
 * and any exception is passed on to the caller.
 */
#include "reports/ReportCommands.h"

#include "reports/ChartOfAccounts.h"
#include "reports/Detail.h"
#include "reports/Ledger.h"
#include "reports/Profit.h"
#include "reports/Summary.h"

namespace plr {

namespace {

// In the order of the main window's report menus and buttons.
const ReportCommand kReportCommands[] = {
    {"expense-summary", {OpenFOLDER, OpenEXP5, OpenACC}, nullptr, ExpenseSummaryReport},
    {"expense-detail",
     {OpenFOLDER, OpenEXP5, OpenACC},
     nullptr,
     [](ReportRun& run) { ExpenseDetailReport(run, false); }},
    {"expense-account",
     {OpenFOLDER, OpenEXP5, OpenACC},
     &ExpenseAccounts,
     [](ReportRun& run) { ExpenseDetailReport(run, true); }},
    {"expense-chart",
     {OpenACC},
     nullptr,
     [](ReportRun& run) { ChartOfAccountsReport(run, ExpenseAccounts); }},
    {"income-summary", {OpenFOLDER, OpenINC5, OpenACCI}, nullptr, IncomeSummaryReport},
    {"income-detail",
     {OpenFOLDER, OpenINC5, OpenACCI},
     nullptr,
     [](ReportRun& run) { IncomeDetailReport(run, false); }},
    {"income-account",
     {OpenFOLDER, OpenINC5, OpenACCI},
     &IncomeAccounts,
     [](ReportRun& run) { IncomeDetailReport(run, true); }},
    {"income-chart",
     {OpenACCI},
     nullptr,
     [](ReportRun& run) { ChartOfAccountsReport(run, IncomeAccounts); }},
    {"weekly-profit",
     {OpenFOLDER, OpenEXP5, OpenINC5, OpenACC, OpenACCI},
     nullptr,
     [](ReportRun& run) { ProfitReport(run, true); }},
    {"monthly-profit",
     {OpenFOLDER, OpenEXP5, OpenINC5, OpenACC, OpenACCI},
     nullptr,
     [](ReportRun& run) { ProfitReport(run, false); }},
    {"ledger", {OpenFOLDER, OpenEXP5, OpenINC5}, nullptr, GeneralLedgerReport},
};

} // namespace

// The array converts to a span over every entry, in declaration order.
std::span<const ReportCommand> ReportCommands() {
    return kReportCommands;
}

// Linear scan over the table; the first entry whose name matches is returned.
const ReportCommand* FindReportCommand(std::string_view name) {
    for (const ReportCommand& command : kReportCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

void RunReportCommand(const ReportCommand& command, ReportRun& run) {
    try {
        // Unused slots at the end of tables hold nullptr and are skipped.
        for (bool (*open)(Database&) : command.tables)
            if (open)
                open(run.db);
        command.build(run);
    } catch (...) {
        // No table stays open after a command; the builder's failure is the one to report.
        try {
            // A failure while closing is swallowed here, so that the exception passed on is the
            // one first caught.
            run.db.Code4Handle.closeAll();
        } catch (...) {
        }
        // Rethrows whatever was caught, whether it came from opening a table or from the builder.
        throw;
    }
    // On success, too, every open table is closed, not only the ones this command opened.
    run.db.Code4Handle.closeAll();
}

} // namespace plr
