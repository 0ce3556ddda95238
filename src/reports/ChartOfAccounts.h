// The chart of accounts report: the accounts of one kind in two sections, those flagged
// tax-deductible (taxable) first, then the others, each in account number order. It has no
// period and no folder choice.
#pragma once

#include "ledger/AccountKind.h"
#include "reports/ReportRun.h"

namespace plr {

// The kind's accounts table must be open on its tag (the kind's open routine).
void ChartOfAccountsReport(ReportRun& run, const AccountKindRow& kind);

} // namespace plr
