#include "reports/ReportCommands.h"

#include "reports/ChartOfAccounts.h"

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
