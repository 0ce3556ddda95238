#include "SummaryLedgerFixture.h"

#include "reports/Export.h"

namespace plr::test {

namespace {

const DateTime kToday = EncodeDate(2026, 7, 10);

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
    SetClockForTesting([] { return kToday + 0.5; });
    CreateDataFiles(dir_.path());
}

void PeriodReportTest::TearDown() {
    SetClockForTesting(nullptr);
}

void PeriodReportTest::AddFolders(const std::vector<FolderEntry>& folders) {
    std::vector<TestRecord> records;
    for (const FolderEntry& f : folders)
        records.push_back({{{"FolNo", std::to_string(f.number)}, {"FolName", f.name}}});
    AppendRecords(dir_.path(), "FOLDER", records);
}

void PeriodReportTest::AddAccounts(std::string_view table,
                                   const std::vector<AccountEntry>& accounts) {
    std::vector<TestRecord> records;
    for (const AccountEntry& a : accounts)
        records.push_back({{{"AccNo", std::to_string(a.number)},
                            {"AcDesc", a.name},
                            {"AcDed", a.flag ? "T" : "F"}}});
    AppendRecords(dir_.path(), table, records);
}

void PeriodReportTest::AddPostings(std::string_view table, const std::vector<Posting>& postings) {
    const bool income = table == "INC5";
    std::vector<TestRecord> records;
    for (const Posting& p : postings)
        records.push_back({{{income ? "IncDate" : "ExpDate", p.date},
                            {income ? "IncAcc" : "AccNo", std::to_string(p.account)},
                            {"FolNo", std::to_string(p.folder)},
                            {income ? "IncDesc" : "PayTo", p.text},
                            {income ? "IncAmt" : "Amount", p.amount}},
                           p.deleted});
    AppendRecords(dir_.path(), table, records);
}

void PeriodReportTest::Run(void (*report)(ReportRun&)) {
    Database db(dir_.path());
    for (auto open : {OpenFOLDER, OpenACC, OpenACCI, OpenEXP5, OpenINC5})
        open(db);
    db.SetupBuf.FyMonth = fyMonth;
    db.SetupBuf.FyDay = fyDay;
    ReportDocument doc;
    ReportSetup setup{linesPerPage, Locale::Default(), kToday};
    const auto showReport = [&] {
        ++showCount;
        for (int row = 0; row <= doc.LastRow; ++row)
            lines.push_back(MarkedLine(doc, row));
        if (inspect)
            inspect(doc);
    };
    ReportRun run{db,
                  doc,
                  period,
                  setup,
                  progress,
                  messages,
                  [this] { return chosenFolders; },
                  nullptr,
                  showReport,
                  std::nullopt};
    report(run);
    subheadingAfterRun = doc.Subheading;
    db.Code4Handle.closeAll();
}

} // namespace plr::test
