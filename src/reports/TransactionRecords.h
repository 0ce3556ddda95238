// What the detail and profit reports read from the income and expense records: the fields
// they walk by, read straight from the current record (no record buffer in between, since
// a report reads hundreds of thousands of records), and amounts summed in whole cents so
// that a total is exactly the sum of the amounts shown.
#pragma once

#include "data/Locale.h"
#include "data/Progress.h"
#include "data/Tables.h"
#include "reports/ReportDocument.h"

#include <cstdint>
#include <string>

namespace plr {

// EXP5 or INC5 while it is open on its date tag.
struct TransactionView {
    xbase::Data4* data;
    xbase::Field4* date; // DTOS text
    xbase::Field4* account;
    xbase::Field4* folder;
    xbase::Field4* amount;
    void (*load)(Database&); // LoadEXP5 or LoadINC5
};

TransactionView ExpenseView(Database& db);
TransactionView IncomeView(Database& db);

// An amount of two decimals in whole cents.
std::int64_t Cents(double amount);
// The amount in the reports' "%13.2n" format.
std::string AmountText(std::int64_t cents, const Locale& locale);
// A date inside a row, in the document's RowDateFormat.
std::string RowDateText(const ReportDocument& doc, DateTime date);

// A report that reads records straight from the table leaves the buffer as loading each
// of them would have: holding the last one read.
class LastRecordRead {
  public:
    void Note(const TransactionView& table) { recNo_ = table.data->recNo(); }
    // Loads the last record noted into the buffer; nothing when none was read. Moves the
    // table's record pointer.
    void LeaveInBuffer(Database& db, const TransactionView& table) const;

  private:
    long recNo_ = 0;
};

// The progress box captioned "Building Report" while a report is built, hidden again when
// it is done (also when building fails). The bar shows the steps done over the total
// (records read, days covered), fraction cut off; the box is told only when that
// percentage changes.
class BuildingReportProgress {
  public:
    BuildingReportProgress(Progress& progress, long total);
    ~BuildingReportProgress();
    BuildingReportProgress(const BuildingReportProgress&) = delete;
    BuildingReportProgress& operator=(const BuildingReportProgress&) = delete;

    void Advance(long steps);

  private:
    Progress& progress_;
    long total_;
    long done_ = 0;
    int shown_ = 0;
};

} // namespace plr
