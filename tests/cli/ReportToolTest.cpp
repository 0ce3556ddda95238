/*
 * End-to-end tests of the report command, run against books that hold three expense accounts, two
 * folders and no income accounts, with the clock fixed so the date on the page line is always
 * 3/9/26. The tests compare exact text, tab-delimited and CSV output byte for byte, CRLF line ends
 * included, and check that bad options are refused with nothing on standard output. The PDF and
 * PNG test relies on the external pdftotext and pdfinfo commands, whose output CommandOutput reads
 * through a shell pipe.
 */
#include "BooksTest.h"
#include "data/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace plr::cli {
namespace {

// Runs the command through the shell and collects its standard output; if the pipe cannot be
// opened the result is empty, and the command's exit status is not checked.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads in 4 KB chunks until fread returns 0 at end of output.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The page line carries 9 March 2026.
const DateTime kNow = EncodeDate(2026, 3, 9) + 0.5;

// A line of the chart: the account number ends in column 5, the name, blank-padded to its
// 30 characters, starts in column 10.
std::string accountLine(const std::string& number, const std::string& name) {
    // The number is right-aligned in 5 characters, so it must be at most 5 long; for "10" the line
    // is 3 spaces, "10", 5 spaces and the name.
    std::string line = std::string(5 - number.size(), ' ') + number + "     " + name;
    // 40 is the 10 columns before the name plus its 30; a longer name would be cut.
    line.resize(40, ' ');
    return line + "\r\n";
}

// Expense accounts 10 and 30 deductible, 20 not; folders 1 and 2; no income accounts.
class ReportToolTest : public BooksTest {
  protected:
    void SetUp() override {
        // The fixed clock must be set before any command runs, and TearDown clears it so other
        // tests see the real clock.
        SetClockForTesting([] { return kNow; });
        const std::vector<std::vector<std::string>> setup = {
            {"init"},
            {"account", "add", "--kind", "E", "30", "Plants"},
            {"account", "add", "--kind", "E", "20", "Meals", "--flag", "no"},
            {"account", "add", "--kind", "E", "10", "Fuel"},
            {"folder", "add", "Residential"},
            {"folder", "add", "Commercial"},
        };
        for (const auto& args : setup) {
            const ToolRun done = run(args);
            ASSERT_EQ(done.code, 0) << args[0] << ": " << done.err;
        }
    }
    void TearDown() override { SetClockForTesting(nullptr); }
};

// Deductible accounts come first and non-deductible ones after, each group sorted by number, and
// every line ends in CRLF.
const std::string kExpenseChart = "Page 1                            3/9/26\r\n"
                                  "\r\n"
                                  "            Expense Accounts\r\n"
                                  "\r\n"
                                  "Deductible Accounts\r\n"
                                  "\r\n"
                                  "Acnt.     Account Name\r\n" +
                                  accountLine("10", "Fuel") + accountLine("30", "Plants") +
                                  "\r\n"
                                  "\r\n"
                                  "Non-Deductible Accounts\r\n"
                                  "\r\n"
                                  "Acnt.     Account Name\r\n" +
                                  accountLine("20", "Meals") + "\r\n";

TEST_F(ReportToolTest, ChartOfAccountsAsAlignedText) {
    const ToolRun chart = run({"report", "expense-chart"});
    EXPECT_EQ(chart.code, 0) << chart.err;
    EXPECT_EQ(chart.out, kExpenseChart);
    EXPECT_EQ(chart.err, "");
}

TEST_F(ReportToolTest, ReportToAFileTabDelimited) {
    const std::filesystem::path file = dir / "chart.asc";
    // With asc the columns are separated by tabs instead of being padded with spaces, while the
    // account names keep their 30-character padding.
    const ToolRun chart = run({"report", "expense-chart", "--format", "asc", "--output",
                               file.string(), "--folders", "2,1"});
    EXPECT_EQ(chart.code, 0) << chart.err;
    // When the report goes to a file, standard output only reports where it was written.
    EXPECT_EQ(chart.out, "Wrote the expense-chart report to " + file.string() + ".\n");
    std::ifstream in(file, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    // Only the part before the non-deductible group is compared.
    EXPECT_EQ(written.substr(0, written.find("Non-Deductible")),
              "Page 1\t3/9/26\r\n"
              "\r\n"
              "Expense Accounts\r\n"
              "\r\n"
              "Deductible Accounts\r\n"
              "\r\n"
              "Acnt.\tAccount Name\r\n"
              "10\tFuel                          \r\n"
              "30\tPlants                        \r\n"
              "\r\n"
              "\r\n");
}

TEST_F(ReportToolTest, ReportWithoutDataWritesNothing) {
    // There are no income accounts, so this report has nothing to show and fails.
    const ToolRun chart = run({"report", "income-chart"});
    EXPECT_NE(chart.code, 0);
    EXPECT_EQ(chart.out, "");
    EXPECT_EQ(chart.err, "plrtool: Report contains no data.\n");
}

TEST_F(ReportToolTest, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // Each option set is appended to "report expense-chart"; every case has at least two option
    // strings, which SCOPED_TRACE uses to label it.
    const Case cases[] = {
        {{"--folders", "1,7"}, "there is no folder 7 (plrtool folder list lists them)"},
        {{"--folders", "1,,2"},
         "--folders takes all or folder numbers like 1,3,4; '' is no folder number"},
        {{"--folders", "Residential"},
         "--folders takes all or folder numbers like 1,3,4; 'Residential' is no folder number"},
        {{"--from", "2026-02-30"}, "'2026-02-30' is not a date like 2026-03-31"},
        {{"--through", "3/31/26"}, "'3/31/26' is not a date like 2026-03-31"},
        {{"--format", "pdf"}, "the pdf format needs --output FILE"},
        {{"--format", "png", "--output", (dir / "chart.png").string()},
         "only the weekly-profit and monthly-profit reports have a chart (png)"},
        {{"--account", "10"},
         "the expense-chart report is about no account; --account is for the account reports"},
        {{"--output", (dir / "missing" / "chart.txt").string()},
         "Unable to save to: " + (dir / "missing" / "chart.txt").string()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report", "expense-chart"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        const ToolRun refused = run(args);
        EXPECT_NE(refused.code, 0);
        EXPECT_EQ(refused.out, "");
        // The error text must begin with the prefix and the message; anything after the message is
        // not checked.
        EXPECT_EQ(refused.err.rfind("plrtool: " + c.message, 0), 0u) << refused.err;
    }
}

// The fiscal year runs from 1 January, as init sets it up: February is prior, the day
// before the year counts nowhere.
TEST_F(ReportToolTest, ExpenseSummaryAsCsvCountsFromTheFiscalYearOfTheSettings) {
    // Date, account, folder and amount for each expense; the 2025 record falls before the fiscal
    // year.
    const std::vector<std::vector<std::string>> expenses = {
        {"2026-02-10", "10", "1", "20.00"},
        {"2026-03-05", "10", "2", "12.50"},
        {"2026-03-06", "20", "1", "7.25"},
        {"2025-12-31", "30", "1", "99.00"},
    };
    for (const auto& e : expenses) {
        const ToolRun added = run({"expense", "add", "--date", e[0], "--account", e[1], "--folder",
                                   e[2], "--amount", e[3]});
        ASSERT_EQ(added.code, 0) << added.err;
    }
    const ToolRun summary = run({"report", "expense-summary", "--from", "2026-03-01", "--through",
                                 "2026-03-31", "--format", "csv"});
    EXPECT_EQ(summary.code, 0) << summary.err;
    // Period is March: 12.50 for account 10 and 7.25 for 20. Prior runs from 1 January to the day
    // before the period: 20.00 from February for 10. Year To Date adds them, 32.50, and the grand
    // total is 12.50 + 7.25 = 19.75 for the period and 39.75 for the year. The 99.00 of account 30
    // lies before the fiscal year, so account 30 has no row.
    EXPECT_EQ(summary.out, "Account,Account Name,Period,Prior,Year To Date\r\n"
                           "10,Fuel,12.50,20.00,32.50\r\n"
                           ",Total Deductible Expenses,12.50,20.00,32.50\r\n"
                           "20,Meals,7.25,0.00,7.25\r\n"
                           ",Total Non-Deductible Expenses,7.25,0.00,7.25\r\n"
                           ",GRAND TOTAL,19.75,20.00,39.75\r\n");
}

// The printed pages as PDF and a profit report's chart as PNG, drawn without a display.
TEST_F(ReportToolTest, DrawsThePagesAsPdfAndTheProfitChartAsPng) {
    const std::filesystem::path pdf = dir / "chart.pdf";
    const ToolRun pages =
        run({"report", "expense-chart", "--format", "pdf", "--output", pdf.string()});
    ASSERT_EQ(pages.code, 0) << pages.err;
    EXPECT_EQ(pages.err, "");
    // The path is put in single quotes for the shell; if pdftotext is not installed the text is
    // empty and the checks below fail.
    const std::string text = CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Expense Accounts"), std::string::npos) << text;
    EXPECT_NE(text.find("Non-Deductible Accounts"), std::string::npos) << text;
    // The whole chart fits on a single PDF page.
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf.string() + "'").find("Pages:           1"),
              std::string::npos);

    const std::filesystem::path png = dir / "profit.png";
    const ToolRun chart = run({"report", "monthly-profit", "--from", "2026-01-01", "--through",
                               "2026-03-31", "--format", "png", "--output", png.string()});
    ASSERT_EQ(chart.code, 0) << chart.err;
    std::ifstream in(png, std::ios::binary);
    std::string signature(8, '\0');
    in.read(signature.data(), 8);
    // The first 8 bytes must be the PNG file signature.
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

TEST_F(ReportToolTest, RefusesAnUnknownReport) {
    const ToolRun refused = run({"report", "expense-charts"});
    EXPECT_NE(refused.code, 0);
    // The refusal lists the accepted report names in braces after the unknown one.
    EXPECT_NE(refused.err.find("expense-charts not in {"), std::string::npos) << refused.err;
}

} // namespace
} // namespace plr::cli
