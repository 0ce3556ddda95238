#include "reports/Ledger.h"

#include "data/Convert.h"
#include "reports/FieldReaders.h"
#include "reports/Summary.h"
#include "reports/TransactionRecords.h"

#include <cstdint>
#include <string>

namespace plr {

namespace {

// Credit and debit, in cents.
struct LedgerSums {
    std::int64_t credit = 0;
    std::int64_t debit = 0;

    LedgerSums& operator+=(const LedgerSums& other) {
        credit += other.credit;
        debit += other.debit;
        return *this;
    }
};

// One of the two tables the ledger merges: income gives credits, expenses debits.
struct LedgerSide {
    TransactionView view;
    xbase::Tag4* dateTag;
    xbase::Field4* description;
    std::int64_t LedgerSums::*column;
    int balanceSign;
};

LedgerSide IncomeSide(Database& db) {
    return {IncomeView(db), db.INC5.IncDateTag, db.INC5.IncDesc, &LedgerSums::credit, 1};
}

LedgerSide ExpenseSide(Database& db) {
    return {ExpenseView(db), db.EXP5.EDate, db.EXP5.PayTo, &LedgerSums::debit, -1};
}

// A side's walk in date order: where it stands and the date of its next record, which is
// the day after the period once the table is read to its end. The fields are read
// straight from the record: loading whole records would cost more than the merge.
class LedgerWalk {
  public:
    LedgerWalk(ReportRun& run, const LedgerSide& side, BuildingReportProgress& progress)
        : run_(run), side_(side), t_(side_.view), progress_(progress), date_(*t_.date),
          selected_(run, *t_.folder) {
        t_.data->select(side_.dateTag);
    }

    DateTime next() const { return next_; }

    // Sums the records dated before the period (the text of the date field compared with
    // the period's first day as stored text) into prior (before the fiscal start) and
    // fiscal, then moves past the records of folders not selected. The sums need no order,
    // so the records are read front to back in the file, where reading them in date order
    // would hop about it (every record then costs a trip to memory); the walk in date
    // order starts at the period.
    void SumBeforePeriod(std::string_view periodFromDTOS, DateTime fiscalStart, LedgerSums& prior,
                         LedgerSums& fiscal) {
        const std::string periodKey = KeyText(periodFromDTOS);
        if (NoteLastBeforePeriod(periodKey))
            SumInFileOrder(periodFromDTOS, fiscalStart, prior, fiscal);
        rc_ = t_.data->seek(periodKey);
        while (!AtEnd() && !selected_())
            Skip();
        next_ = NextDate();
    }

    // Lists the current record when its folder is selected, and moves on.
    void AddTransaction(LedgerSums& totals, std::int64_t& balance);

    // The record buffer holds the last record summed or listed, as loading each would leave
    // it.
    void LeaveInBuffer() { last_.LeaveInBuffer(run_.db, t_); }

  private:
    bool AtEnd() const { return rc_ == xbase::r4eof; }

    // Notes the last record before the period in date order, which a walk in date order
    // would have read last; false when there is none.
    bool NoteLastBeforePeriod(const std::string& periodKey) {
        xbase::Data4& data = *t_.data;
        const int rc = data.seek(periodKey) == xbase::r4eof ? data.bottom() : data.skip(-1);
        if (rc == xbase::r4eof || rc == xbase::r4bof)
            return false;
        last_.Note(t_);
        return true;
    }

    // Each record summed is a step of the progress bar, as in the walk in date order;
    // deleted records are not in the tag and count nowhere.
    void SumInFileOrder(std::string_view periodFromDTOS, DateTime fiscalStart, LedgerSums& prior,
                        LedgerSums& fiscal) {
        xbase::Data4& data = *t_.data;
        const long count = data.recCount();
        for (long recNo = 1; recNo <= count; ++recNo) {
            data.go(recNo);
            if (data.deleted() || t_.date->view() >= periodFromDTOS)
                continue;
            const DateTime date = date_();
            if (selected_()) {
                LedgerSums& sums = date >= fiscalStart ? fiscal : prior;
                sums.*side_.column += Cents(t_.amount->asDouble());
            }
            progress_.Advance(1);
        }
    }

    void Skip() {
        rc_ = t_.data->skip(1);
        progress_.Advance(1);
    }

    DateTime NextDate() { return AtEnd() ? run_.period.PeriodThrough + 1 : date_(); }

    ReportRun& run_;
    LedgerSide side_;
    const TransactionView& t_;
    BuildingReportProgress& progress_;
    DateReader date_;
    SelectedFolderTest selected_;
    LastRecordRead last_;
    int rc_ = xbase::r4eof; // placed by SumBeforePeriod
    DateTime next_ = 0;
};

void StartLedgerDocument(ReportRun& run) {
    ReportDocument& doc = run.doc;
    doc.ReportWidth = 73;
    doc.ColumnCount = 6;
    doc.StartReport(run.setup);
    doc.Titles = PeriodTitles(run, "General Ledger");
    doc.ColumnCodes = {"L00", "L10", "R50", "R61", "R73"};
    doc.HeadingRows = {{"L00Date", "L10Description", "R50Credit", "R61Debit", "R73Balance", "U"}};
    using Type = CsvColumn::Type;
    doc.CsvColumns = {{"Date", 0, Type::Date},
                      {"Description", 1, Type::Text},
                      {"Credit", 2, Type::Amount},
                      {"Debit", 3, Type::Amount},
                      {"Balance", 4, Type::Amount}};
}

// A credit or debit of zero leaves its cell empty; the balance is always written.
void AddLedgerRow(ReportRun& run, std::string_view date, std::string_view description,
                  const LedgerSums& amounts, std::int64_t balance) {
    ReportDocument& doc = run.doc;
    const Locale& locale = doc.locale();
    doc.CheckPage(doc.PageLine + 1, true);
    doc.NewLine();
    doc.WriteCell(0, date);
    doc.WriteCell(1, description);
    if (amounts.credit != 0)
        doc.WriteCell(2, AmountText(amounts.credit, locale));
    if (amounts.debit != 0)
        doc.WriteCell(3, AmountText(amounts.debit, locale));
    doc.WriteCell(4, AmountText(balance, locale));
}

// The opening and closing rows carry sums, not a transaction: they have no date.
void AddTotalsRow(ReportRun& run, std::string_view label, const LedgerSums& sums,
                  std::int64_t balance) {
    AddLedgerRow(run, "", label, sums, balance);
    run.doc.MarkDataRow();
}

void LedgerWalk::AddTransaction(LedgerSums& totals, std::int64_t& balance) {
    const DateTime date = date_();
    last_.Note(t_);
    if (selected_()) {
        LedgerSums amounts;
        amounts.*side_.column = Cents(t_.amount->asDouble());
        totals += amounts;
        balance += side_.balanceSign * (amounts.*side_.column);
        AddLedgerRow(run_, RowDateText(run_.doc, date), side_.description->view(), amounts,
                     balance);
        run_.doc.MarkDataRow(date);
    }
    Skip();
    next_ = NextDate();
}

} // namespace

void GeneralLedgerReport(ReportRun& run) {
    if (!ChooseFolders(run))
        return;
    Database& db = run.db;
    const ReportPeriod& period = run.period;
    const DateTime fiscalStart = FiscalYearStart(db.SetupBuf, period.PeriodFrom);
    StartLedgerDocument(run);
    ReportDocument& doc = run.doc;

    LedgerSums totals;
    std::int64_t balance = 0;
    {
        BuildingReportProgress progress(run.progress,
                                        db.INC5.data->recCount() + db.EXP5.data->recCount());
        const std::string periodFromDTOS = DateToDTOS(period.PeriodFrom);
        LedgerSums prior;
        LedgerSums fiscal;
        LedgerWalk income(run, IncomeSide(db), progress);
        income.SumBeforePeriod(periodFromDTOS, fiscalStart, prior, fiscal);
        LedgerWalk expenses(run, ExpenseSide(db), progress);
        expenses.SumBeforePeriod(periodFromDTOS, fiscalStart, prior, fiscal);

        balance = prior.credit - prior.debit;
        AddTotalsRow(run, "Prior Year Totals", prior, balance);
        balance += fiscal.credit - fiscal.debit;
        AddTotalsRow(run, "Fiscal YTD Totals", fiscal, balance);
        doc.SetAttribute("U");

        // From here on the totals since the first record.
        totals = fiscal;
        totals += prior;
        // On one date income comes before expenses.
        while (expenses.next() <= period.PeriodThrough || income.next() <= period.PeriodThrough) {
            LedgerWalk& first = income.next() > expenses.next() ? expenses : income;
            first.AddTransaction(totals, balance);
        }
        income.LeaveInBuffer();
        expenses.LeaveInBuffer();
    }

    doc.SetAttribute("U");
    AddTotalsRow(run, "Fiscal YTD Totals", totals, balance);
    AddIncludedFolders(run);
    run.showReport();
    doc.FreeReport();
}

} // namespace plr
