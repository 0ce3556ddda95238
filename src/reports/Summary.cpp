#include "reports/Summary.h"

#include "data/Convert.h"
#include "ledger/AccountKind.h"
#include "reports/FieldReaders.h"
#include "reports/TransactionRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace plr {

namespace {

// Everything in which the expense and the income summary differ.
struct SummaryKind {
    std::string_view reportName;
    const AccountKindRow& accounts;
    TransactionView (*transactions)(Database&);
    // The tag that orders the transactions by account, then date.
    xbase::Tag4* (*accountTag)(Database&);
    // The first section holds the accounts whose AcDed flag is true, the second the others.
    std::array<std::string_view, 2> subheadings;
};

const SummaryKind ExpenseSummary{
    .reportName = "Expense Summary Report",
    .accounts = ExpenseAccounts,
    .transactions = ExpenseView,
    .accountTag = [](Database& db) { return db.EXP5.EAcc; },
    .subheadings = {"Deductible Expenses", "Non-Deductible Expenses"},
};

const SummaryKind IncomeSummary{
    .reportName = "Income Summary Report",
    .accounts = IncomeAccounts,
    .transactions = IncomeView,
    .accountTag = [](Database& db) { return db.INC5.IncAccTag; },
    .subheadings = {"Taxable Income", "Non-Taxable Income"},
};

constexpr bool kSectionFlags[] = {true, false};

// The dates that decide where a transaction counts.
struct SummaryRange {
    DateTime fiscalStart;
    DateTime periodFrom;
    DateTime periodThrough;
};

// Period and prior totals, in cents.
struct Totals {
    std::int64_t period = 0;
    std::int64_t prior = 0;

    bool IsZero() const { return period == 0 && prior == 0; }
    Totals& operator+=(const Totals& other) {
        period += other.period;
        prior += other.prior;
        return *this;
    }
};

void StartSummaryDocument(ReportRun& run, const SummaryKind& kind) {
    ReportDocument& doc = run.doc;
    doc.ReportWidth = 76;
    doc.ColumnCount = 6;
    doc.StartReport(run.setup);
    doc.Titles = PeriodTitles(run, kind.reportName);
    doc.ColumnCodes = {"R05", "L07", "R50", "R63", "R76"};
    doc.HeadingRows = {
        {"", "", "R50Period", "R63Prior", "R76Year", ""},
        {"R05Acnt.", "L07Account Name", "R50Totals", "R63Totals", "R76To Date", "U"}};
    using Type = CsvColumn::Type;
    doc.CsvColumns = {{"Account", 0, Type::Text},
                      {"Account Name", 1, Type::Text},
                      {"Period", 2, Type::Amount},
                      {"Prior", 3, Type::Amount},
                      {"Year To Date", 4, Type::Amount}};
}

void AddSummaryRow(ReportRun& run, std::string_view number, std::string_view name,
                   const Totals& totals) {
    ReportDocument& doc = run.doc;
    const Locale& locale = doc.locale();
    doc.CheckPage(doc.PageLine + 1, true);
    doc.NewLine();
    doc.WriteCell(0, number);
    doc.WriteCell(1, name);
    doc.WriteCell(2, AmountText(totals.period, locale));
    doc.WriteCell(3, AmountText(totals.prior, locale));
    doc.WriteCell(4, AmountText(totals.period + totals.prior, locale));
    doc.MarkDataRow();
}

// The rule under the last row of a section, then its total.
void AddTotalRow(ReportRun& run, std::string_view name, const Totals& totals) {
    run.doc.SetAttribute("U");
    AddSummaryRow(run, "", name, totals);
}

// Sums an account's transactions from the fiscal start on: the tag orders them by account,
// then date, so the walk starts at the seek and ends at the next account. Later
// transactions are read as well but count nowhere. The fields are read straight from the
// record: loading the whole record would cost more than the sums.
class AccountSums {
  public:
    AccountSums(ReportRun& run, const TransactionView& transactions, const SummaryRange& range)
        : run_(run), t_(transactions), range_(range), date_(*t_.date), selected_(run, *t_.folder) {}

    Totals operator()(int accNo) {
        Database& db = run_.db;
        Totals totals;
        db.Rc = t_.data->seek(KeyText(PadLeft(accNo, 4) + DateToDTOS(range_.fiscalStart)));
        while (db.Rc != xbase::r4eof && t_.account->asInt() == accNo) {
            const DateTime date = date_();
            last_.Note(t_);
            if (selected_()) {
                if (date < range_.periodFrom && date >= range_.fiscalStart)
                    totals.prior += Cents(t_.amount->asDouble());
                else if (range_.periodFrom <= date && date <= range_.periodThrough)
                    totals.period += Cents(t_.amount->asDouble());
            }
            db.Rc = t_.data->skip(1);
        }
        return totals;
    }

    // The record buffer holds the last transaction read, as loading each would leave it.
    void LeaveInBuffer() { last_.LeaveInBuffer(run_.db, t_); }

  private:
    ReportRun& run_;
    TransactionView t_;
    SummaryRange range_;
    DateReader date_;
    SelectedFolderTest selected_;
    LastRecordRead last_;
};

// One pass over all accounts in number order, adding a row for each account of the
// section that has a period or prior total. Accounts of the other section cost no seek.
Totals AddSection(ReportRun& run, const SummaryKind& kind, bool sectionFlag, AccountSums& sums,
                  BuildingReportProgress& progress) {
    Database& db = run.db;
    const AccountTable& accounts = kind.accounts.table(db);
    const AccountRecord& account = kind.accounts.record(db);
    Totals section;
    for (db.Rc = accounts.data->top(); db.Rc != xbase::r4eof;) {
        kind.accounts.load(db);
        Totals totals;
        if (account.AcDed == sectionFlag)
            totals = sums(account.AccNo);
        if (!totals.IsZero())
            AddSummaryRow(run, std::to_string(account.AccNo), account.AcDesc, totals);
        section += totals;
        db.Rc = accounts.data->skip(1);
        progress.Advance(1);
    }
    if (run.doc.LastRow >= 0)
        AddTotalRow(run, "Total " + run.doc.Subheading, section);
    return section;
}

// The second section's subheading and headings, under the first section when they fit on
// its page; otherwise the new page's header carries them.
void StartSecondSection(ReportRun& run, std::string_view subheading) {
    ReportDocument& doc = run.doc;
    doc.Subheading = subheading;
    if (doc.LastRow >= 0 && !doc.CheckPage(doc.PageLine + 6, true)) {
        doc.NewLine();
        doc.AddSubheading();
        doc.AddHeadingRows();
    }
}

void SummaryReport(ReportRun& run, const SummaryKind& kind) {
    if (!ChooseFolders(run))
        return;
    Database& db = run.db;
    const SummaryRange range{FiscalYearStart(db.SetupBuf, run.period.PeriodFrom),
                             run.period.PeriodFrom, run.period.PeriodThrough};
    StartSummaryDocument(run, kind);
    ReportDocument& doc = run.doc;
    doc.Subheading = kind.subheadings[0];
    kind.transactions(db).data->select(kind.accountTag(db));

    AccountSums sums(run, kind.transactions(db), range);
    Totals grand;
    {
        BuildingReportProgress progress(run.progress, kind.accounts.table(db).data->recCount() * 2);
        for (std::size_t pass = 0; pass < kind.subheadings.size(); ++pass) {
            if (pass > 0)
                StartSecondSection(run, kind.subheadings[pass]);
            grand += AddSection(run, kind, kSectionFlags[pass], sums, progress);
        }
        doc.Subheading.clear();
        sums.LeaveInBuffer();
    }

    ShowOrReportEmpty(run, [&] {
        doc.SetAttribute("U");
        doc.NewLine();
        AddSummaryRow(run, "", "GRAND TOTAL", grand);
        AddIncludedFolders(run);
    });
}

} // namespace

void ExpenseSummaryReport(ReportRun& run) {
    SummaryReport(run, ExpenseSummary);
}

void IncomeSummaryReport(ReportRun& run) {
    SummaryReport(run, IncomeSummary);
}

} // namespace plr
