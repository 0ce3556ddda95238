#include "reports/ChartOfAccounts.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace plr {

namespace {

constexpr int kReportWidth = 40;
constexpr int kColumnCount = 3;
// The second section's header in place: a blank line, the subheading's two lines and the
// heading block's two.
constexpr int kSectionHeaderLines = 6;

// The texts of one chart of accounts.
struct ChartTexts {
    const AccountKindRow* kind;
    std::string_view title;
    std::string_view flaggedSection;   // AcDed true
    std::string_view unflaggedSection; // AcDed false
};

constexpr ChartTexts kCharts[] = {
    {&ExpenseAccounts, "Expense Accounts", "Deductible Accounts", "Non-Deductible Accounts"},
    {&IncomeAccounts, "Income Accounts", "Taxable Accounts", "Non-Taxable Accounts"},
};

const ChartTexts& TextsOf(const AccountKindRow& kind) {
    for (const ChartTexts& texts : kCharts)
        if (texts.kind == &kind)
            return texts;
    throw std::invalid_argument("no chart of accounts for account kind " + std::string(kind.code));
}

void StartChart(ReportDocument& doc, const ReportSetup& setup, const ChartTexts& texts) {
    doc.ReportWidth = kReportWidth;
    doc.ColumnCount = kColumnCount;
    doc.StartReport(setup);
    doc.Titles = {std::string(texts.title)};
    doc.Subheading = texts.flaggedSection;
    doc.ColumnCodes = {"R05", "L10"};
    doc.HeadingRows = {{"R05Acnt.", "L10Account Name", "U"}};
    doc.CsvColumns = {{"Account", 0, CsvColumn::Type::Text},
                      {"Account Name", 1, CsvColumn::Type::Text}};
}

void AddAccountRow(ReportDocument& doc, const std::string& number, const std::string& name) {
    doc.CheckPage(doc.PageLine + 1, true);
    doc.NewLine();
    doc.WriteCell(0, number);
    doc.WriteCell(1, name);
    doc.MarkDataRow();
}

// The second section's subheading and column headings, under the first section's last
// row, or on a new page when they do not fit on this one.
void StartSecondSection(ReportDocument& doc) {
    doc.SetAttribute("U");
    if (!doc.CheckPage(doc.PageLine + kSectionHeaderLines, true)) {
        doc.NewLine();
        doc.AddSubheading();
        doc.AddHeadingRows();
    }
}

} // namespace

void ChartOfAccountsReport(ReportRun& run, const AccountKindRow& kind) {
    const ChartTexts& texts = TextsOf(kind);
    Database& db = run.db;
    ReportDocument& doc = run.doc;
    xbase::Data4& accounts = *kind.table(db).data;
    const AccountRecord& account = kind.record(db);
    StartChart(doc, run.setup, texts);

    // The total counts deleted records too, which the tag walks pass over.
    const long total = accounts.recCount() * 2;
    long read = 0;
    run.progress.ShowProgress(true, "Building Report");
    for (const bool flagged : {true, false}) {
        for (db.Rc = accounts.top(); db.Rc != 3; db.Rc = accounts.skip(1)) {
            kind.load(db);
            if (account.AcDed == flagged)
                AddAccountRow(doc, std::to_string(account.AccNo), account.AcDesc);
            ++read;
            run.progress.SetProgress(static_cast<int>(read * 100 / total));
        }
        if (flagged) {
            doc.Subheading = texts.unflaggedSection;
            if (doc.LastRow >= 0)
                StartSecondSection(doc);
        }
    }
    doc.Subheading.clear();
    run.progress.ShowProgress(false, "");

    ShowOrReportEmpty(run, [&doc] {
        doc.SetAttribute("U");
        doc.NewLine();
    });
}

} // namespace plr
