#include "reports/Detail.h"

#include "data/Convert.h"
#include "ledger/AccountKind.h"
#include "ledger/LedgerTexts.h"
#include "reports/TransactionRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace plr {

namespace {

using Csv = CsvColumn::Type;

struct DetailColumn {
    std::string_view code;
    std::string_view heading;
};

// Everything in which the expense and the income detail report differ.
struct DetailKind {
    std::string_view reportName;
    int reportWidth;
    std::vector<DetailColumn> columns; // the data columns
    std::vector<CsvColumn> csvColumns;
    const AccountKindRow& accounts;
    TransactionView (*table)(Database&);
    // The row of the current record, whose date and amount the walk has read.
    void (*addRecordRow)(ReportRun& run, DateTime date, std::int64_t cents);
    void (*addTotalRow)(ReportDocument& doc, std::int64_t cents);
};

// rowDate is the date of a record's row, 0 for the total row. Room for the memo line is
// asked for on every row, so that a record is never split across pages.
void AddExpenseRow(ReportDocument& doc, DateTime rowDate, std::string_view dateText,
                   std::string_view checkText, std::string_view accountText, std::string_view payee,
                   std::int64_t cents, std::string_view memo) {
    doc.CheckPage(doc.PageLine + 2, true);
    doc.NewLine();
    doc.WriteCell(0, dateText);
    doc.WriteCell(1, checkText);
    doc.WriteCell(2, accountText);
    doc.WriteCell(3, Trimmed(payee));
    doc.WriteCell(4, AmountText(cents, doc.locale()));
    doc.MarkDataRow(rowDate);
    const std::string_view memoText = Trimmed(memo);
    if (!memoText.empty()) {
        doc.NewLine();
        doc.WriteCell(3, memoText);
        doc.MarkContinuationRow();
    }
}

void AddIncomeRow(ReportDocument& doc, DateTime rowDate, std::string_view dateText,
                  std::string_view accountText, std::string_view description, std::int64_t cents) {
    doc.CheckPage(doc.PageLine + 1, true);
    doc.NewLine();
    doc.WriteCell(0, dateText);
    doc.WriteCell(1, accountText);
    doc.WriteCell(2, description);
    doc.WriteCell(3, AmountText(cents, doc.locale()));
    doc.MarkDataRow(rowDate);
}

void AddExpenseRecordRow(ReportRun& run, DateTime date, std::int64_t cents) {
    const ExpenseTable& t = run.db.EXP5;
    AddExpenseRow(run.doc, date, RowDateText(run.doc, date), std::to_string(t.CheckNo->asLong()),
                  std::to_string(t.AccNo->asInt()), t.PayTo->view(), cents, t.EMemo->view());
}

void AddIncomeRecordRow(ReportRun& run, DateTime date, std::int64_t cents) {
    const IncomeTable& t = run.db.INC5;
    // The description keeps its trailing blanks, as loaded.
    AddIncomeRow(run.doc, date, RowDateText(run.doc, date), std::to_string(t.IncAcc->asInt()),
                 t.IncDesc->view(), cents);
}

const DetailKind ExpenseDetail{
    .reportName = "Expense Detail Report",
    .reportWidth = 67,
    .columns = {{"L00", "Date"},
                {"R19", "Check No"},
                {"R24", "Acnt"},
                {"L26", "Paid to / Memo"},
                {"R67", "Amount"}},
    .csvColumns = {{"Date", 0, Csv::Date},
                   {"Check No", 1, Csv::Text},
                   {"Account", 2, Csv::Text},
                   {"Paid To", 3, Csv::Text},
                   {"Memo", 3, Csv::Continuation},
                   {"Amount", 4, Csv::Amount}},
    .accounts = ExpenseAccounts,
    .table = ExpenseView,
    .addRecordRow = AddExpenseRecordRow,
    .addTotalRow =
        [](ReportDocument& doc, std::int64_t cents) {
            AddExpenseRow(doc, 0, "TOTAL EXPENSES", "", "", "", cents, "");
        },
};

const DetailKind IncomeDetail{
    .reportName = "Income Detail Report",
    .reportWidth = 72,
    .columns = {{"L00", "Date"}, {"R18", "Account"}, {"L21", "Description"}, {"R72", "Amount"}},
    .csvColumns = {{"Date", 0, Csv::Date},
                   {"Account", 1, Csv::Text},
                   {"Description", 2, Csv::Text},
                   {"Amount", 3, Csv::Amount}},
    .accounts = IncomeAccounts,
    .table = IncomeView,
    .addRecordRow = AddIncomeRecordRow,
    .addTotalRow = [](ReportDocument& doc,
                      std::int64_t cents) { AddIncomeRow(doc, 0, "Total", "", "", cents); },
};

// The account the user picks in the account list of the kind, loaded into the kind's
// buffer (where it stays); nothing when the user leaves the list or asks for a new
// account.
const AccountRecord* PickReportAccount(ReportRun& run, const AccountKindRow& kind) {
    Database& db = run.db;
    const long recNo = run.pickAccount(kind);
    if (recNo < 1)
        return nullptr;
    db.Rc = kind.table(db).data->go(recNo);
    if (db.Rc != xbase::r4success)
        return nullptr;
    kind.load(db);
    return &kind.record(db);
}

void StartDetailDocument(ReportRun& run, const DetailKind& kind, std::string_view reportName) {
    ReportDocument& doc = run.doc;
    doc.ReportWidth = kind.reportWidth;
    doc.ColumnCount = static_cast<int>(kind.columns.size()) + 1;
    doc.StartReport(run.setup);
    doc.Titles = PeriodTitles(run, reportName);
    std::vector<std::string>& headings = doc.HeadingRows.front();
    for (std::size_t c = 0; c < kind.columns.size(); ++c) {
        doc.ColumnCodes[c] = kind.columns[c].code;
        headings[c] = std::string(kind.columns[c].code) + std::string(kind.columns[c].heading);
    }
    headings.back() = "U";
    doc.CsvColumns = kind.csvColumns;
}

// Seeks the first record of the period and counts the records up to its end (the end
// compared as stored text), for the progress bar; the table is left on the first record.
// 0 with Rc at end of file when the period starts after the last record.
long CountPeriodRecords(Database& db, const TransactionView& t, std::string_view fromDTOS,
                        std::string_view throughDTOS) {
    db.Rc = t.data->seek(KeyText(fromDTOS));
    if (db.Rc == xbase::r4eof)
        return 0;
    const long first = t.data->recNo();
    long count = 0;
    while (db.Rc != xbase::r4eof && t.date->view() <= throughDTOS) {
        ++count;
        db.Rc = t.data->skip(1);
    }
    db.Rc = t.data->go(first);
    return count;
}

void DetailReport(ReportRun& run, const DetailKind& kind, bool accountMode) {
    Database& db = run.db;
    std::string reportName(kind.reportName);
    std::optional<int> account;
    if (accountMode) {
        const AccountRecord* chosen = PickReportAccount(run, kind.accounts);
        if (!chosen)
            return;
        account = chosen->AccNo;
        reportName = std::string(Trimmed(chosen->AcDesc)) + " " + reportName;
    }
    if (!ChooseFolders(run))
        return;
    StartDetailDocument(run, kind, reportName);

    const TransactionView t = kind.table(db);
    const std::string throughDTOS = DateToDTOS(run.period.PeriodThrough);
    const long count = CountPeriodRecords(db, t, DateToDTOS(run.period.PeriodFrom), throughDTOS);
    std::int64_t total = 0;
    LastRecordRead last;
    {
        BuildingReportProgress progress(run.progress, count);
        while (db.Rc != xbase::r4eof && t.date->view() <= throughDTOS) {
            const DateTime date = DTOSToDate(t.date->view()); // fails as loading it would
            last.Note(t);
            if (IsSelectedFolder(run, t.folder->asInt()) &&
                (!account || t.account->asInt() == *account)) {
                const std::int64_t cents = Cents(t.amount->asDouble());
                kind.addRecordRow(run, date, cents);
                total += cents;
            }
            db.Rc = t.data->skip(1);
            progress.Advance(1);
        }
    }
    last.LeaveInBuffer(db, t);

    ShowOrReportEmpty(run, [&] {
        run.doc.SetAttribute("U");
        kind.addTotalRow(run.doc, total);
        if (run.SelectedFolders->size() > 1)
            AddIncludedFolders(run);
    });
}

} // namespace

void ExpenseDetailReport(ReportRun& run, bool accountMode) {
    DetailReport(run, ExpenseDetail, accountMode);
}

void IncomeDetailReport(ReportRun& run, bool accountMode) {
    DetailReport(run, IncomeDetail, accountMode);
}

} // namespace plr
