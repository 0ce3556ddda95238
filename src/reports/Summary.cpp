#include "reports/Summary.h"

#include "data/Convert.h"
#include "ledger/AccountKind.h"
#include "reports/BuildProgress.h"
#include "reports/FieldReaders.h"
#include "reports/ReportAmounts.h"

#include <array>
#include <string>

namespace plr {

namespace {

// What the summary reads of a transaction table: the fields, and the tag that orders the
// records by account, then date.
struct SummaryTransactions {
    xbase::Data4* data;
    xbase::Tag4* accountTag;
    xbase::Field4* account;
    xbase::Field4* folder;
    xbase::Field4* date;
    xbase::Field4* amount;
};

// Everything in which the expense and the income summary differ.
struct SummaryKind {
    std::string_view reportName;
    const AccountKindRow& accounts;
    SummaryTransactions (*transactions)(Database&);
    // The first section holds the accounts whose AcDed flag is true, the second the others.
    std::array<std::string_view, 2> subheadings;
};

const SummaryKind ExpenseSummary{
    .reportName = "Expense Summary Report",
    .accounts = ExpenseAccounts,
    .transactions =
        [](Database& db) {
            const ExpenseTable& t = db.EXP5;
            return SummaryTransactions{t.data, t.EAcc, t.AccNo, t.FolNo, t.ExpDate, t.Amount};
        },
    .subheadings = {"Deductible Expenses", "Non-Deductible Expenses"},
};

const SummaryKind IncomeSummary{
    .reportName = "Income Summary Report",
    .accounts = IncomeAccounts,
    .transactions =
        [](Database& db) {
            const IncomeTable& t = db.INC5;
            return SummaryTransactions{t.data, t.IncAccTag, t.IncAcc, t.FolNo, t.IncDate, t.IncAmt};
        },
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
    long long period = 0;
    long long prior = 0;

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
    AccountSums(ReportRun& run, const SummaryTransactions& transactions, const SummaryRange& range)
        : run_(run), t_(transactions), range_(range), date_(*t_.date), selected_(run, *t_.folder) {}

    Totals operator()(int accNo) {
        Database& db = run_.db;
        Totals totals;
        db.Rc = t_.data->seek(KeyText(PadLeft(accNo, 4) + DateToDTOS(range_.fiscalStart)));
        while (db.Rc != xbase::r4eof && t_.account->asInt() == accNo) {
            const DateTime date = date_();
            if (selected_()) {
                if (date < range_.periodFrom && date >= range_.fiscalStart)
                    totals.prior += AmountCents(*t_.amount);
                else if (range_.periodFrom <= date && date <= range_.periodThrough)
                    totals.period += AmountCents(*t_.amount);
            }
            db.Rc = t_.data->skip(1);
        }
        return totals;
    }

  private:
    ReportRun& run_;
    SummaryTransactions t_;
    SummaryRange range_;
    DateReader date_;
    SelectedFolderTest selected_;
};

// One pass over all accounts in number order, adding a row for each account of the
// section that has a period or prior total. Accounts of the other section cost no seek.
Totals AddSection(ReportRun& run, const SummaryKind& kind, bool sectionFlag, AccountSums& sums,
                  BuildProgress& progress) {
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
        progress.Step();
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
    const SummaryTransactions transactions = kind.transactions(db);
    transactions.data->select(transactions.accountTag);

    AccountSums sums(run, transactions, range);
    BuildProgress progress(run.progress, kind.accounts.table(db).data->recCount() * 2);
    Totals grand;
    for (std::size_t pass = 0; pass < kind.subheadings.size(); ++pass) {
        if (pass > 0)
            StartSecondSection(run, kind.subheadings[pass]);
        grand += AddSection(run, kind, kSectionFlags[pass], sums, progress);
    }
    doc.Subheading.clear();
    progress.Hide();

    ShowOrReportEmpty(run, [&] {
        doc.SetAttribute("U");
        doc.NewLine();
        AddSummaryRow(run, "", "GRAND TOTAL", grand);
        AddIncludedFolders(run);
    });
}

} // namespace

DateTime FiscalYearStart(const SetupRecord& setup, DateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    if (month < setup.FyMonth || (month == setup.FyMonth && day < setup.FyDay))
        --year;
    if (!IsValidDate(year, setup.FyMonth, setup.FyDay))
        throw ConversionError("The fiscal year start (month " + std::to_string(setup.FyMonth) +
                              ", day " + std::to_string(setup.FyDay) + ") is not a date in " +
                              std::to_string(year) +
                              ". Set it on the Program Setup page and try again.");
    return EncodeDate(year, setup.FyMonth, setup.FyDay);
}

void ExpenseSummaryReport(ReportRun& run) {
    SummaryReport(run, ExpenseSummary);
}

void IncomeSummaryReport(ReportRun& run) {
    SummaryReport(run, IncomeSummary);
}

} // namespace plr
