/*
 * Builds the two transaction views from the open expense and income tables, turns amounts into
 * whole cents and back into text, formats row dates, reloads the last record read into the buffer,
 * and drives the "Building Report" box, which is shown for the life of a BuildingReportProgress.
 */
#include "reports/TransactionRecords.h"

#include "data/Convert.h"

#include <cmath>

namespace plr {

TransactionView ExpenseView(Database& db) {
    const ExpenseTable& t = db.EXP5;
    return {t.data, t.ExpDate, t.AccNo, t.FolNo, t.Amount, LoadEXP5};
}

TransactionView IncomeView(Database& db) {
    const IncomeTable& t = db.INC5;
    return {t.data, t.IncDate, t.IncAcc, t.FolNo, t.IncAmt, LoadINC5};
}

std::int64_t Cents(double amount) {
    // Rounds to the nearest cent instead of truncating: 19.99 * 100 is 1998.9999999999998 as a
    // double, which llround makes 1999.
    return std::llround(amount * 100);
}

std::string AmountText(std::int64_t cents, const Locale& locale) {
    return FormatNumber("%13.2n", static_cast<double>(cents) / 100, locale);
}

std::string RowDateText(const ReportDocument& doc, DateTime date) {
    return FormatDate(date, doc.RowDateFormat, doc.locale());
}

void LastRecordRead::LeaveInBuffer(Database& db, const TransactionView& table) const {
    // recNo_ stays 0 until Note is called, so load is skipped then; it is also skipped when go
    // fails.
    if (recNo_ > 0 && table.data->go(recNo_) == xbase::r4success)
        table.load(db);
}

BuildingReportProgress::BuildingReportProgress(Progress& progress, long total)
    : progress_(progress), total_(total) {
    progress_.ShowProgress(true, "Building Report");
}

BuildingReportProgress::~BuildingReportProgress() {
    progress_.ShowProgress(false, "");
}

void BuildingReportProgress::Advance(long steps) {
    done_ += steps;
    // The fraction is cut off by integer division: 3 steps of 8 give 37. SetProgress is called
    // only when that differs from the last value shown.
    const int percent = static_cast<int>(done_ * 100 / total_);
    if (percent != shown_)
        progress_.SetProgress(shown_ = percent);
}

} // namespace plr
