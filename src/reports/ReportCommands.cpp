#include "reports/ReportCommands.h"

#include "reports/ChartOfAccounts.h"
#include "reports/Ledger.h"
#include "reports/Summary.h"

namespace plr {

namespace {

const ReportCommand kReportCommands[] = {
    {"expense-chart",
     {OpenACC},
     nullptr,
     [](ReportRun& run) { ChartOfAccountsReport(run, ExpenseAccounts); }},
    {"income-chart",
     {OpenACCI},
     nullptr,
     [](ReportRun& run) { ChartOfAccountsReport(run, IncomeAccounts); }},
    {"expense-summary", {OpenFOLDER, OpenEXP5, OpenACC}, nullptr, ExpenseSummaryReport},
    {"income-summary", {OpenFOLDER, OpenINC5, OpenACCI}, nullptr, IncomeSummaryReport},
    {"general-ledger", {OpenFOLDER, OpenEXP5, OpenINC5}, nullptr, GeneralLedgerReport},
};

} // namespace

std::span<const ReportCommand> ReportCommands() {
    return kReportCommands;
}

const ReportCommand* FindReportCommand(std::string_view name) {
    for (const ReportCommand& command : kReportCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

void RunReportCommand(const ReportCommand& command, ReportRun& run) {
    try {
        for (bool (*open)(Database&) : command.tables)
            if (open)
                open(run.db);
        command.build(run);
    } catch (...) {
        // No table stays open after a command; the builder's failure is the one to report.
        try {
            run.db.Code4Handle.closeAll();
        } catch (...) {
        }
        throw;
    }
    run.db.Code4Handle.closeAll();
}

} // namespace plr
