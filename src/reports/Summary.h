// The income and expense summary reports: per account the total of the report period, the
// total from the start of the fiscal year up to the period, and their sum; first the
// deductible (taxable) accounts, then the others, each section with its total, and a
// grand total. The command has opened FOLDER, the account table and the transaction table.
#pragma once

#include "data/FiscalYear.h"
#include "data/Tables.h"
#include "reports/ReportRun.h"

namespace plr {

void ExpenseSummaryReport(ReportRun& run);
void IncomeSummaryReport(ReportRun& run);

} // namespace plr
