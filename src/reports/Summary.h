// The income and expense summary reports: per account the total of the report period, the
// total from the start of the fiscal year up to the period, and their sum; first the
// deductible (taxable) accounts, then the others, each section with its total, and a
// grand total. The command has opened FOLDER, the account table and the transaction table.
#pragma once

#include "data/Tables.h"
#include "reports/ReportRun.h"

namespace plr {

// The latest day on or before date with the fiscal-year start month and day of the
// settings. Throws ConversionError naming the month and day when they make no date in
// that year (a settings record never set up, or 29 February outside a leap year).
DateTime FiscalYearStart(const SetupRecord& setup, DateTime date);

void ExpenseSummaryReport(ReportRun& run);
void IncomeSummaryReport(ReportRun& run);

} // namespace plr
