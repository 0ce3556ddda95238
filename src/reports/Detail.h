// The detail reports: every income or expense record of the report period in the chosen
// folders, in date order, one row each, and the total. In account mode the user first
// picks one account, and only its records are listed, under its description.
//
// The transaction table must be open on its date tag, FOLDER and the kind's account table
// on their tags (the report commands open them).
#pragma once

#include "reports/ReportRun.h"

namespace plr {

// Account mode: the account list's Exit gives no report and no message, and so does its
// New (there is no account to report on).
void ExpenseDetailReport(ReportRun& run, bool accountMode);
void IncomeDetailReport(ReportRun& run, bool accountMode);

} // namespace plr
