/*
 * Runs the expense and income chart-of-accounts commands through ReportRunFixture, once per
 * account kind, and compares the shown cells with rows built by small helpers. Each test adds
 * accounts to the kind's table, sets the lines per page, runs the command found by name, and then
 * inspects shown, the recorded messages, the progress steps and the document fields. The last test
 * checks the table-opening list and the account kind of every report command against one fixed
 * table.
 */
#include "reports/ChartOfAccounts.h"
#include "ReportRunFixture.h"
#include "reports/ReportCommands.h"

#include <gmock/gmock.h>

namespace plr::test {
namespace {

using ::testing::ElementsAre;

// One case per account kind: the table it reads, the command name, and the title and subheading
// cells with their leading codes as the document keeps them.
struct ChartCase {
    const AccountKindRow* kind;
    std::string_view table;
    std::string_view command;
    std::string title, flagged, unflagged;
};

const ChartCase kCharts[] = {
    {&ExpenseAccounts, "ACC", "expense-chart", "C20Expense Accounts", "L00Deductible Accounts",
     "L00Non-Deductible Accounts"},
    {&IncomeAccounts, "ACCI", "income-chart", "C20Income Accounts", "L00Taxable Accounts",
     "L00Non-Taxable Accounts"},
};

// gtest uses this to name a parameter in failure output, so a failing case prints as its command
// name.
void PrintTo(const ChartCase& chart, std::ostream* out) {
    *out << chart.command;
}

// Every row has three cells; a blank row is three empty ones.
const std::vector<std::string> kBlank = {"", "", ""};
const std::vector<std::string> kHeadings = {"R05Acnt.", "L10Account Name", "U"};

std::vector<std::string> PageLine(int page) {
    return {"L00Page " + std::to_string(page), "R403/9/26", ""};
}

std::vector<std::string> AccountRow(int number, std::string_view name,
                                    std::string_view attribute = "") {
    // The third cell is "U" only for the last row of a section, matching the underline each
    // section ends with.
    return {"R05" + std::to_string(number), "L10" + Stored(name), std::string(attribute)};
}

class ChartOfAccountsTest : public ReportRunFixture,
                            public ::testing::WithParamInterface<ChartCase> {
  protected:
    // Bound once from GetParam when the fixture is built, so every helper below reads the same
    // case.
    const ChartCase& chart = GetParam();

    void addAccounts(const std::vector<Account>& accounts) {
        AddAccounts(dir.path(), chart.table, accounts);
    }

    // Defaults to 60 lines per page; the found command is dereferenced directly, so the case's
    // command name must exist.
    void build(int linesPerPage = 60) {
        run.setup.linesPerPage = linesPerPage;
        RunReportCommand(*FindReportCommand(chart.command), run);
    }

    // Seven rows: page line, blank, title, blank, subheading, blank and column headings; the
    // page-fit test counts these 7.
    Cells pageHeader(int page, const std::string& subheading) const {
        return {PageLine(page), kBlank,   {chart.title, "", "B"}, kBlank, {subheading, "", ""},
                kBlank,         kHeadings};
    }
};

// Accounts out of number order, a deleted one among them: the flagged ones first, each
// section in number order, each section's last row underlined, a blank line at the end.
TEST_P(ChartOfAccountsTest, ListsFlaggedThenOtherAccountsInNumberOrder) {
    // The flag defaults to true, so Plants and Fuel are flagged, Meals and Permits are not, and
    // Gone is both flagged and deleted.
    addAccounts({{30, "Plants"},
                 {20, "Meals", false},
                 {40, "Gone", true, true},
                 {10, "Fuel"},
                 {25, "Permits", false}});
    build();
    Cells expected = pageHeader(1, chart.flagged);
    const Cells rest = {
        AccountRow(10, "Fuel"),
        AccountRow(30, "Plants", "U"),
        kBlank,
        kBlank,
        {chart.unflagged, "", ""},
        kBlank,
        kHeadings,
        AccountRow(20, "Meals"),
        AccountRow(25, "Permits", "U"),
        kBlank,
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, expected);
    // No message is expected. The progress steps below come from ten reads counted over two
    // passes, of which the four live records make eight, each adding ten percent: 10 through 80.
    EXPECT_TRUE(messages.shown.empty());
    // Five records, two passes: the deleted one counts in the total but is never read.
    EXPECT_THAT(progress.steps, ElementsAre("show Building Report", "10", "20", "30", "40", "50",
                                            "60", "70", "80", "hide "));
    EXPECT_EQ(doc.Subheading, "");
    EXPECT_EQ(doc.LastRow, -1); // freed after the report was shown
}

// The second section's header follows the first section even when no account is left for
// it.
TEST_P(ChartOfAccountsTest, AllAccountsFlagged) {
    // Both accounts are flagged, so the unflagged section is just its header followed by the
    // closing blank row.
    addAccounts({{20, "Meals"}, {10, "Fuel"}});
    build();
    Cells expected = pageHeader(1, chart.flagged);
    const Cells rest = {
        AccountRow(10, "Fuel"),
        AccountRow(20, "Meals", "U"),
        kBlank,
        kBlank,
        {chart.unflagged, "", ""},
        kBlank,
        kHeadings,
        kBlank,
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, expected);
}

TEST_P(ChartOfAccountsTest, NoFlaggedAccountStartsWithTheSecondSection) {
    // With no flagged account, page 1 opens with the unflagged subheading, and the only account is
    // that section's last row, so it is underlined.
    addAccounts({{10, "Fuel", false}});
    build();
    Cells expected = pageHeader(1, chart.unflagged);
    expected.push_back(AccountRow(10, "Fuel", "U"));
    expected.push_back(kBlank);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, expected);
}

// Page 1 holds its header (7 lines) and two accounts: 9 lines. The second section's header
// needs 6 more: with 15 lines a page it follows in place, with 14 it begins page 2.
TEST_P(ChartOfAccountsTest, SecondSectionHeaderThatDoesNotFitBeginsANewPage) {
    addAccounts({{10, "Fuel"}, {20, "Meals", false}, {30, "Plants"}});
    // With 14 lines, 9 used plus a 6-line header makes 15, so an EJECT row ends page 1 and page 2
    // repeats the header.
    build(14);
    Cells expected = pageHeader(1, chart.flagged);
    expected.push_back(AccountRow(10, "Fuel"));
    expected.push_back(AccountRow(30, "Plants", "U"));
    expected.push_back({"EJECT", "", ""});
    const Cells page2 = pageHeader(2, chart.unflagged);
    expected.insert(expected.end(), page2.begin(), page2.end());
    expected.push_back(AccountRow(20, "Meals", "U"));
    expected.push_back(kBlank);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, expected);

    // Cleared so that the assertion after the second build proves that run showed a report of its
    // own.
    shown.reset();
    build(15);
    expected = pageHeader(1, chart.flagged);
    const Cells inPlace = {
        AccountRow(10, "Fuel"),
        AccountRow(30, "Plants", "U"),
        kBlank,
        kBlank,
        {chart.unflagged, "", ""},
        kBlank,
        kHeadings,
        AccountRow(20, "Meals", "U"),
        kBlank,
    };
    expected.insert(expected.end(), inPlace.begin(), inPlace.end());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, expected);
}

TEST_P(ChartOfAccountsTest, TableWithoutAccountsHasNoData) {
    // A table holding only a deleted account counts as empty: no report, one information message,
    // and progress shown then hidden with no steps.
    addAccounts({{10, "Gone", true, true}});
    build();
    EXPECT_FALSE(shown);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(messages.shown[0].text, "Report contains no data.");
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_THAT(progress.steps, ElementsAre("show Building Report", "hide "));
    EXPECT_EQ(doc.Subheading, "");
}

TEST_P(ChartOfAccountsTest, AccountRowsAreTheCsvDataRows) {
    addAccounts({{10, "Fuel"}, {20, "Meals", false}});
    // The document is freed after it is shown, so its rows and CSV columns are inspected inside
    // the show callback.
    run.showReport = [this] {
        std::vector<int> dataRows;
        for (int row = 0; row <= doc.LastRow; ++row)
            if (doc.Kind(row) == RowKind::Data)
                dataRows.push_back(row);
        // Header rows 0 to 6, Fuel at 7, then blank, blank, subheading, blank and headings at 8 to
        // 12, so Meals lands at 13.
        EXPECT_THAT(dataRows, ElementsAre(7, 13));
        // Only the number and name become CSV columns, taken from document columns 0 and 1; the
        // third column has none.
        ASSERT_EQ(doc.CsvColumns.size(), 2u);
        EXPECT_EQ(doc.CsvColumns[0].heading, "Account");
        EXPECT_EQ(doc.CsvColumns[0].column, 0);
        EXPECT_EQ(doc.CsvColumns[1].heading, "Account Name");
        EXPECT_EQ(doc.CsvColumns[1].column, 1);
    };
    build();
}

// The command opens only the kind's accounts table and closes it afterwards, also when the
// report stops on a failure.
TEST_P(ChartOfAccountsTest, CommandOpensOnlyItsAccountsTable) {
    addAccounts({{10, "Fuel"}});
    std::vector<std::string> open;
    // Lists the tables open at show time, then throws, so the test can check the table is still
    // closed when the report fails.
    run.showReport = [&] {
        for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5", "PLR1"})
            if (db.Code4Handle.find(table))
                open.emplace_back(table);
        throw std::runtime_error("printer on fire");
    };
    EXPECT_THROW(build(), std::runtime_error);
    EXPECT_THAT(open, ElementsAre(std::string(chart.table)));
    // After the throw the kind's table must no longer be found among the open tables.
    EXPECT_EQ(db.Code4Handle.find(chart.table), nullptr);
}

// Each instance is named after its kind's name instead of an index.
INSTANTIATE_TEST_SUITE_P(Kinds, ChartOfAccountsTest, ::testing::ValuesIn(kCharts),
                         [](const auto& info) { return std::string(info.param.kind->name); });

// Each command opens its tables in the order of the main window's command list.
TEST(ReportCommandsTest, OpenTheirTablesInOrderAndAskForTheirAccountKind) {
    using Open = bool (*)(Database&);
    struct Case {
        const char* name;
        std::vector<Open> tables;
        const AccountKindRow* account;
    };
    // Expected tables in opening order; only the two account reports carry an account kind, the
    // rest nullptr.
    const std::vector<Case> cases = {
        {"expense-summary", {OpenFOLDER, OpenEXP5, OpenACC}, nullptr},
        {"income-summary", {OpenFOLDER, OpenINC5, OpenACCI}, nullptr},
        {"ledger", {OpenFOLDER, OpenEXP5, OpenINC5}, nullptr},
        {"expense-detail", {OpenFOLDER, OpenEXP5, OpenACC}, nullptr},
        {"expense-account", {OpenFOLDER, OpenEXP5, OpenACC}, &ExpenseAccounts},
        {"expense-chart", {OpenACC}, nullptr},
        {"income-detail", {OpenFOLDER, OpenINC5, OpenACCI}, nullptr},
        {"income-account", {OpenFOLDER, OpenINC5, OpenACCI}, &IncomeAccounts},
        {"income-chart", {OpenACCI}, nullptr},
        {"weekly-profit", {OpenFOLDER, OpenEXP5, OpenINC5, OpenACC, OpenACCI}, nullptr},
        {"monthly-profit", {OpenFOLDER, OpenEXP5, OpenINC5, OpenACC, OpenACCI}, nullptr},
    };
    for (const Case& c : cases) {
        const ReportCommand* command = FindReportCommand(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        std::vector<Open> tables;
        // A command's table list may hold empty slots; those are skipped before comparing.
        for (Open open : command->tables)
            if (open)
                tables.push_back(open);
        EXPECT_EQ(tables, c.tables) << c.name;
        EXPECT_EQ(command->account, c.account) << c.name;
    }
    // A name must match in full: "chart" alone finds no command.
    EXPECT_EQ(FindReportCommand("chart"), nullptr);
}

} // namespace
} // namespace plr::test
