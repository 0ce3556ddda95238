#include "reports/Profit.h"

#include "data/Convert.h"
#include "ledger/AccountKind.h"
#include "reports/TransactionRecords.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace plr {

namespace {

struct AccountLookup {
    bool flag;
    bool loaded; // the seek found an account, now in the kind's buffer
};

AccountLookup LookUpAccount(Database& db, const AccountKindRow& kind, int accNo) {
    db.Rc = kind.table(db).data->seek(KeyText(PadLeft(accNo, 4)));
    if (db.Rc == xbase::r4eof)
        return {false, false};
    kind.load(db);
    const AccountRecord& account = kind.record(db);
    return {account.AccNo == accNo && account.AcDed, true};
}

} // namespace

bool IsTaxable(Database& db, int accNo) {
    return LookUpAccount(db, IncomeAccounts, accNo).flag;
}

bool IsDeductible(Database& db, int accNo) {
    return LookUpAccount(db, ExpenseAccounts, accNo).flag;
}

namespace {

// The four sums of a bucket or of the whole report, in cents.
struct ProfitSums {
    std::int64_t taxableIncome = 0;
    std::int64_t deductibleExpenses = 0;
    std::int64_t nontaxableIncome = 0;
    std::int64_t nondeductibleExpenses = 0;

    ProfitSums& operator+=(const ProfitSums& other) {
        taxableIncome += other.taxableIncome;
        deductibleExpenses += other.deductibleExpenses;
        nontaxableIncome += other.nontaxableIncome;
        nondeductibleExpenses += other.nondeductibleExpenses;
        return *this;
    }
};

// The amounts of one kind of record, split by the flag of their accounts.
struct FlagSplit {
    std::int64_t flagged = 0;
    std::int64_t other = 0;
};

// Income or expenses as the buckets sum them. The flag of each account number is looked
// up once for the run, since the accounts do not change while the report is built, and
// not once per record.
class ProfitSide {
  public:
    ProfitSide(Database& db, TransactionView table, const AccountKindRow& accounts)
        : db_(db), table_(table), accounts_(accounts) {}

    // The records of the chosen folders dated start to end.
    FlagSplit Sum(const ReportRun& run, DateTime start, DateTime end) {
        FlagSplit split;
        db_.Rc = table_.data->seek(KeyText(DateToDTOS(start)));
        while (db_.Rc != xbase::r4eof && DTOSToDate(table_.date->view()) <= end) {
            last_.Note(table_);
            if (IsSelectedFolder(run, table_.folder->asInt())) {
                const std::int64_t cents = Cents(table_.amount->asDouble());
                (IsFlagged(table_.account->asInt()) ? split.flagged : split.other) += cents;
            }
            db_.Rc = table_.data->skip(1);
        }
        return split;
    }

    // Leaves the buffers as loading every record and looking up the account of each record
    // of a chosen folder would have: the last record read, and the account that the last
    // lookup to find one loaded.
    void LeaveInBuffers() {
        last_.LeaveInBuffer(db_, table_);
        if (lastLoaded_)
            LookUpAccount(db_, accounts_, *lastLoaded_);
    }

  private:
    bool IsFlagged(int accNo) {
        auto [known, isNew] = lookups_.try_emplace(accNo, AccountLookup{});
        if (isNew)
            known->second = LookUpAccount(db_, accounts_, accNo);
        if (known->second.loaded)
            lastLoaded_ = accNo;
        return known->second.flag;
    }

    Database& db_;
    TransactionView table_;
    const AccountKindRow& accounts_;
    std::unordered_map<int, AccountLookup> lookups_;
    std::optional<int> lastLoaded_;
    LastRecordRead last_;
};

struct ProfitColumn {
    std::string_view code;
    std::string_view heading1; // column 0: "Week" or "Month"
    std::string_view heading2;
};

constexpr ProfitColumn kProfitColumns[] = {
    {"L00", "", "Ending"},
    {"R29", "Taxable", "Income"},
    {"R43", "Deductible", "Expenses"},
    {"R57", "Taxable", "Profit"},
    {"R71", "Nontaxable", "Income"},
    {"R85", "Nondeductible", "Expenses"},
    {"R99", "Net", "Profit"},
};

// Titles, column codes, the two heading rows (the second underlined) and the CSV columns,
// headed by the two heading rows' texts joined.
void StartProfitDocument(ReportRun& run, bool weekly) {
    ReportDocument& doc = run.doc;
    doc.Titles = PeriodTitles(run, "Profit Report");
    doc.HeadingRows.assign(2, std::vector<std::string>(static_cast<std::size_t>(doc.ColumnCount)));
    for (std::size_t c = 0; c < std::size(kProfitColumns); ++c) {
        const ProfitColumn& column = kProfitColumns[c];
        const std::string code(column.code);
        const std::string heading1(c == 0 ? (weekly ? "Week" : "Month") : column.heading1);
        doc.ColumnCodes[c] = code;
        doc.HeadingRows[0][c] = code + heading1;
        doc.HeadingRows[1][c] = code + std::string(column.heading2);
        doc.CsvColumns.push_back({heading1 + " " + std::string(column.heading2),
                                  static_cast<int>(c),
                                  c == 0 ? CsvColumn::Type::Date : CsvColumn::Type::Amount});
    }
    doc.HeadingRows[1].back() = "U";
}

// rowDate is the bucket's last day, 0 for the totals row.
void AddProfitRow(ReportDocument& doc, DateTime rowDate, std::string_view label,
                  const ProfitSums& sums) {
    const std::int64_t taxableProfit = sums.taxableIncome - sums.deductibleExpenses;
    const std::int64_t netProfit =
        taxableProfit + sums.nontaxableIncome - sums.nondeductibleExpenses;
    const Locale& locale = doc.locale();
    doc.CheckPage(doc.PageLine + 1, true);
    doc.NewLine();
    doc.WriteCell(0, label);
    doc.WriteCell(1, AmountText(sums.taxableIncome, locale));
    doc.WriteCell(2, AmountText(sums.deductibleExpenses, locale));
    doc.WriteCell(3, AmountText(taxableProfit, locale));
    doc.WriteCell(4, AmountText(sums.nontaxableIncome, locale));
    doc.WriteCell(5, AmountText(sums.nondeductibleExpenses, locale));
    doc.WriteCell(6, AmountText(netProfit, locale));
    doc.MarkDataRow(rowDate);
}

DateTime FirstOfMonth(DateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    return date - day + 1;
}

// A week from start, or the rest of start's calendar month; never past through.
DateTime BucketEnd(DateTime start, bool weekly, DateTime through) {
    DateTime end = start + 6;
    if (!weekly) {
        end = start + 31;
        while (MonthOf(end) != MonthOf(start))
            end -= 1;
    }
    return std::min(end, through);
}

// Whole days from the first to the last day of the period, at least 1 when they are the
// same day, for the progress bar.
long PeriodDays(const ReportPeriod& period) {
    const long days = static_cast<long>(period.PeriodThrough - period.PeriodFrom);
    return days == 0 ? 1 : days;
}

} // namespace

void ProfitReport(ReportRun& run, bool weekly) {
    if (!ChooseFolders(run))
        return;
    ReportDocument& doc = run.doc;
    doc.ReportWidth = 99;
    doc.ColumnCount = 8;
    doc.StartReport(run.setup);
    ReportPeriod& period = run.period;
    if (!weekly)
        period.PeriodFrom = FirstOfMonth(period.PeriodFrom);
    StartProfitDocument(run, weekly);

    Database& db = run.db;
    ProfitSide income(db, IncomeView(db), IncomeAccounts);
    ProfitSide expenses(db, ExpenseView(db), ExpenseAccounts);
    ProfitSums totals;
    {
        BuildingReportProgress progress(run.progress, PeriodDays(period));
        for (DateTime start = period.PeriodFrom; start <= period.PeriodThrough;) {
            const DateTime end = BucketEnd(start, weekly, period.PeriodThrough);
            const FlagSplit in = income.Sum(run, start, end);
            const FlagSplit out = expenses.Sum(run, start, end);
            const ProfitSums bucket{in.flagged, out.flagged, in.other, out.other};
            AddProfitRow(doc, end, RowDateText(doc, end), bucket);
            totals += bucket;
            progress.Advance(static_cast<long>(end - start));
            start = end + 1;
        }
    }
    income.LeaveInBuffers();
    expenses.LeaveInBuffers();

    ShowOrReportEmpty(run, [&] {
        doc.SetAttribute("U");
        AddProfitRow(doc, 0, "Totals", totals);
        if (run.SelectedFolders->size() > 1)
            AddIncludedFolders(run);
    });
}

} // namespace plr
