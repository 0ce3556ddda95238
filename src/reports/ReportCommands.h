// The report commands of the main window's report menus and buttons, and of plrtool report:
// for each, the tables it opens and the builder it runs. The desktop program and plrtool
// read the same table.
#pragma once

#include "ledger/AccountKind.h"
#include "reports/ReportRun.h"

#include <array>
#include <span>
#include <string_view>

namespace plr {

struct ReportCommand {
    std::string_view name; // plrtool's name of the report: "expense-chart"
    // The tables the command opens, in this order; the rest of the entries are empty.
    std::array<bool (*)(Database&), 5> tables;
    // The account reports: the kind whose account the user picks first (AccountKind). Empty
    // for every other report.
    const AccountKindRow* account;
    void (*build)(ReportRun&);
};

std::span<const ReportCommand> ReportCommands();

// The command of the name; nullptr when there is none.
const ReportCommand* FindReportCommand(std::string_view name);

// Opens the command's tables, runs its builder, and closes all tables whether or not a
// report was shown.
void RunReportCommand(const ReportCommand& command, ReportRun& run);

} // namespace plr
