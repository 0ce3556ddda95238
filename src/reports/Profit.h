// The profit report: the report period cut into weeks or calendar months, and for each the
// income and expenses of the chosen folders split by their accounts' tax flags, the
// taxable profit and the net profit, with the totals at the end.
//
// FOLDER, EXP5 (EDate), INC5 (IncDate), ACC and ACCI (on their tags) must be open.
#pragma once

#include "reports/ReportRun.h"

namespace plr {

// Whether the account number is a taxable income account (ACCI) or a deductible expense
// account (ACC). A number no account has is neither. The account the seek landed on is
// left in the kind's buffer.
bool IsTaxable(Database& db, int accNo);
bool IsDeductible(Database& db, int accNo);

// Weeks start on the weekday of PeriodFrom. Months are calendar months: the monthly report
// first moves PeriodFrom itself to the first of its month, which later reports keep until
// the "Report From:" field stores its date again. The last bucket ends on PeriodThrough.
void ProfitReport(ReportRun& run, bool weekly);

} // namespace plr
