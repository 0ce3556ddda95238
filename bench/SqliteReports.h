// The reports of report_sqlite_bench computed by SQLite: the accounts and the expense and
// income records of our tables copied into an SQLite database, and each report's figures
// queried from it and laid out, row by row, into a ReportDocument with the cells and page
// checks of our builders (amounts in "%13.2n", dates in the row date format), so that both
// sides end with the same text.
//
// The database holds what a careful design would: dates as whole day numbers (our
// DateTime), amounts as INTEGER cents, texts without the blank padding of the table
// fields, the accounts keyed by number, and the indexes the queries need: (account, date)
// and (date) on each kind of record, expenses' date index carrying the account as EXP5's
// date tag does, so that both sides list the records of one day in the same order.
#pragma once

#include "SqliteSupport.h"

#include "data/Tables.h"
#include "reports/ReportDocument.h"

#include <filesystem>
#include <string>
#include <vector>

namespace plr::bench {

// What one report asks for: the period, the fiscal year's first day before it, and the
// document's page capacity, locale and today.
struct SqliteReportRun {
    DateTime from;
    DateTime through;
    DateTime fiscalStart;
    ReportSetup setup;
};

// The database file, made from the open tables of db (ACC, ACCI, EXP5, INC5), with its
// indexes and statistics. Replaces what the file held.
void CreateReportDatabase(const std::filesystem::path& file, Database& db);

class SqliteReports {
  public:
    // folders: the folders chosen, whose records count.
    SqliteReports(const std::filesystem::path& file, const std::vector<int>& folders);

    // Each fills doc (started afresh) with the report's rows; the caller frees it.
    void ExpenseSummary(const SqliteReportRun& run, ReportDocument& doc);
    void IncomeSummary(const SqliteReportRun& run, ReportDocument& doc);
    void ExpenseDetail(const SqliteReportRun& run, ReportDocument& doc);
    void WeeklyProfit(const SqliteReportRun& run, ReportDocument& doc);
    void GeneralLedger(const SqliteReportRun& run, ReportDocument& doc);

    // The plan SQLite chose for each report's queries, one line per step.
    std::string QueryPlans();

  private:
    Connection db_;
    std::string folderList_; // "(1, 2, ...)"
};

} // namespace plr::bench
