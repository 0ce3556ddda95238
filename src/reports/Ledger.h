// The general ledger: every income and expense of the report period in date order, income
// as credits and expenses as debits, with a running balance that starts from everything
// recorded before the period (the years before the fiscal year, and the fiscal year up to
// the period), and the totals at the end. The command has opened FOLDER, EXP5 and INC5.
#pragma once

#include "reports/ReportRun.h"

namespace plr {

void GeneralLedgerReport(ReportRun& run);

} // namespace plr
