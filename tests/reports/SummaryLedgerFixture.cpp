/*
 * Implements PeriodReportTest. The clock is pinned to kToday for each test, and postings are
 * appended to the expense or income table. Run starts a named report command with the fixture's
 * fiscal start and page capacity, catching the shown document both as cells and as marked lines.
 * Data and those settings must be in place before Run, which copies them into the setup buffer and
 * the run.
 */
#include "SummaryLedgerFixture.h"

#include "reports/Export.h"
#include "reports/ReportCommands.h"

namespace plr::test {

namespace {

// An eject row reads "<EJECT>". Any other row is its aligned text plus the row's attribute in
// angle brackets, with no space before it on an empty line.
std::string MarkedLine(const ReportDocument& doc, int row) {
    if (doc.Cell(0, row) == ReportDocument::kEject)
        return "<EJECT>";
    std::string line = ExportLine(doc, row, ExportMode::AlignedText);
    if (!doc.Attribute(row).empty())
        line += (line.empty() ? "<" : " <") + std::string(doc.Attribute(row)) + ">";
    return line;
}

} // namespace

void PeriodReportTest::SetUp() {
    ReportRunFixture::SetUp();
    // Stored dates of the 1990s stay inside the century window.
    SetClockForTesting([] { return kToday; });
}

void PeriodReportTest::TearDown() {
    SetClockForTesting(nullptr);
}

void PeriodReportTest::AddPostings(std::string_view table, const std::vector<Posting>& postings) {
    // Any table name but "INC5" gets the expense field names.
    const bool income = table == "INC5";
    std::vector<TestRecord> records;
    for (const Posting& p : postings)
        records.push_back({{{income ? "IncDate" : "ExpDate", p.date},
                            {income ? "IncAcc" : "AccNo", std::to_string(p.account)},
                            {"FolNo", std::to_string(p.folder)},
                            {income ? "IncDesc" : "PayTo", p.text},
                            {income ? "IncAmt" : "Amount", p.amount}},
                           p.deleted});
    AppendRecords(dir.path(), table, records);
}

void PeriodReportTest::Run(std::string_view command) {
    const ReportCommand* report = FindReportCommand(command);
    ASSERT_NE(report, nullptr) << command;
    db.SetupBuf.FyMonth = fyMonth;
    db.SetupBuf.FyDay = fyDay;
    run.setup.linesPerPage = linesPerPage;
    // The hook fills shown and appends to lines at the moment the report is shown; lines is never
    // cleared, so a second Run adds to it.
    run.showReport = [this] {
        shown = DocumentCells(doc);
        for (int row = 0; row <= doc.LastRow; ++row)
            lines.push_back(MarkedLine(doc, row));
        if (inspect)
            inspect(doc);
    };
    RunReportCommand(*report, run);
    subheadingAfterRun = doc.Subheading;
}

} // namespace plr::test
