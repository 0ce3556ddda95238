// A data directory for the reports over income and expense records: folders, accounts and
// records put in straight through the engine, the tables opened as the report commands open
// them, and a report run whose folder dialog, account list and report window are played by
// the test. The report window keeps each row of the shown document as text.
#pragma once

#include "../data/DataFiles.h"
#include "TestDir.h"

#include "data/Convert.h"
#include "data/DateTime.h"
#include "data/Tables.h"
#include "ledger/AccountKind.h"
#include "reports/Export.h"
#include "reports/ReportRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace plr::test {

struct FolderData {
    int number;
    std::string name;
};

struct AccountData {
    int number;
    std::string description;
    bool flag;
    bool deleted = false;
};

// Dates as stored (yyyymmdd), amounts as decimal text.
struct ExpenseData {
    std::string date;
    int check;
    int account;
    int folder;
    std::string payTo;
    std::string amount;
    std::string memo;
};

struct IncomeData {
    std::string date;
    int account;
    int folder;
    std::string description;
    std::string amount;
};

class RecordedMessages final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons) override {
        texts.emplace_back(text);
        return MsgResult::Ok;
    }
    std::vector<std::string> texts;
};

// A shown document as the exports write it: each row as a line of aligned text and of
// tab-delimited text, and the CSV text's lines; and, as "row attribute", the rows that are
// bold (B), underlined (U) or page breaks (EJECT), which the text lines do not show.
struct ShownReport {
    std::vector<std::string> lines;
    std::vector<std::string> tabLines;
    std::vector<std::string> csv;
    std::vector<std::string> layout;
};

class TransactionReportTest : public ::testing::Test {
  protected:
    static DateTime Today() { return EncodeDate(2026, 4, 15); }

    void SetUp() override {
        SetClockForTesting([] { return Today() + 0.5; });
        CreateDataFiles(dir.path());
    }
    void TearDown() override {
        db.Code4Handle.closeAll();
        SetClockForTesting(nullptr);
    }

    void AddFolders(const std::vector<FolderData>& folders) {
        std::vector<TestRecord> records;
        for (const FolderData& f : folders)
            records.push_back({{{"FolNo", std::to_string(f.number)}, {"FolName", f.name}}});
        AppendRecords(dir.path(), "FOLDER", records);
    }

    void AddAccounts(std::string_view table, const std::vector<AccountData>& accounts) {
        std::vector<TestRecord> records;
        for (const AccountData& a : accounts)
            records.push_back({{{"AccNo", std::to_string(a.number)},
                                {"AcDesc", a.description},
                                {"AcDed", a.flag ? "T" : "F"}},
                               a.deleted});
        AppendRecords(dir.path(), table, records);
    }

    void AddExpenses(const std::vector<ExpenseData>& expenses) {
        std::vector<TestRecord> records;
        for (const ExpenseData& e : expenses)
            records.push_back({{{"ExpDate", e.date},
                                {"CheckNo", std::to_string(e.check)},
                                {"AccNo", std::to_string(e.account)},
                                {"FolNo", std::to_string(e.folder)},
                                {"PayTo", e.payTo},
                                {"Amount", e.amount},
                                {"EMemo", e.memo},
                                {"Archive", "F"}}});
        AppendRecords(dir.path(), "EXP5", records);
    }

    void AddIncome(const std::vector<IncomeData>& income) {
        std::vector<TestRecord> records;
        for (const IncomeData& i : income)
            records.push_back({{{"IncDate", i.date},
                                {"IncAcc", std::to_string(i.account)},
                                {"FolNo", std::to_string(i.folder)},
                                {"IncDesc", i.description},
                                {"IncAmt", i.amount},
                                {"IncImp", "F"},
                                {"Archive", "F"}}});
        AppendRecords(dir.path(), "INC5", records);
    }

    // The tables every report over records needs, each on its tag at its top record.
    void OpenTables() {
        OpenFOLDER(db);
        OpenEXP5(db);
        OpenINC5(db);
        OpenACC(db);
        OpenACCI(db);
    }

    void SetPeriod(DateTime from, DateTime through) {
        period.PeriodFrom = from;
        period.PeriodThrough = through;
    }

    ReportRun& Run() {
        run.chooseFolders = [this] {
            ++folderDialogs;
            return folderChoice;
        };
        run.pickAccount = [this](const AccountKindRow& kind) {
            accountLists.emplace_back(kind.code);
            return accountChoice;
        };
        run.showReport = [this] { shown.push_back(Capture(doc)); };
        run.setup.linesPerPage = linesPerPage;
        return run;
    }

    static ShownReport Capture(const ReportDocument& doc) {
        ShownReport report;
        for (int row = 0; row <= doc.LastRow; ++row) {
            report.lines.push_back(ExportLine(doc, row, ExportMode::AlignedText));
            report.tabLines.push_back(ExportLine(doc, row, ExportMode::TabDelimited));
            for (std::string_view mark : {doc.Attribute(row), doc.Cell(0, row)})
                if (mark == "B" || mark == "U" || mark == ReportDocument::kEject)
                    report.layout.push_back(std::to_string(row) + " " + std::string(mark));
        }
        std::ostringstream csv;
        WriteReport(doc, ExportMode::Csv, csv);
        const std::string text = csv.str();
        for (std::size_t start = 0, end; start < text.size(); start = end + 2) {
            end = text.find("\r\n", start);
            report.csv.push_back(text.substr(start, end - start));
        }
        return report;
    }

    // The aligned text of the only report shown, from the row first on.
    std::vector<std::string> ShownLines(std::size_t first = 0) const {
        EXPECT_EQ(shown.size(), 1u);
        if (shown.empty())
            return {};
        const auto& lines = shown.front().lines;
        return {lines.begin() + static_cast<long>(std::min(first, lines.size())), lines.end()};
    }

    TestDir dir;
    Database db{dir.path()};
    ReportDocument doc;
    ReportPeriod period;
    ProgressRecorder progress;
    RecordedMessages messages;
    ReportRun run{db, doc, period, ReportSetup{60, Locale{}, Today()}, progress, messages, {},
                  {}, {},  {}};

    // What the folder dialog, the account list and the page size give the run.
    std::optional<std::vector<int>> folderChoice;
    long accountChoice = -1;
    int linesPerPage = 60;

    int folderDialogs = 0;
    std::vector<std::string> accountLists; // the kind of each account list shown
    std::vector<ShownReport> shown;
};

} // namespace plr::test
