/*
 * Tests FiscalYearStart and runs the expense and income summary reports end to end through their
 * commands. Each report test adds folders, accounts and postings, sets the period and fiscal
 * start, runs the command and compares the shown lines, bold and underline marks included. A
 * summary gives each account's period, prior and year-to-date totals. Accounts flagged true form a
 * first section and the rest a second, each with a total. A grand total follows, then the Included
 * Folders list when more than one folder is chosen.
 */
#include "SummaryLedgerFixture.h"

#include "reports/Summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plr::test {
namespace {

using Lines = std::vector<std::string>;

TEST(FiscalYearStart, IsTheLatestStartDayOnOrBeforeTheDate) {
    struct Case {
        int fyMonth, fyDay;
        DateTime date, start;
    };
    // Each case gives the fiscal start month and day, a date and the expected start. With a 1 July
    // start, 15 March 1997 falls in the year begun 1 July 1996, while 1 July 1997 begins a year of
    // its own. With a 15 July start, the afternoon of 14 July 1997 still belongs to the year begun
    // 15 July 1996.
    const std::vector<Case> cases = {
        {1, 1, EncodeDate(1997, 3, 15), EncodeDate(1997, 1, 1)},
        {1, 1, EncodeDate(1997, 1, 1), EncodeDate(1997, 1, 1)},
        {7, 1, EncodeDate(1997, 3, 15), EncodeDate(1996, 7, 1)},
        {7, 1, EncodeDate(1997, 7, 1), EncodeDate(1997, 7, 1)},
        {7, 15, EncodeDate(1997, 7, 14) + 0.5, EncodeDate(1996, 7, 15)},
        {7, 15, EncodeDate(1997, 7, 16), EncodeDate(1997, 7, 15)},
        {12, 31, EncodeDate(1997, 12, 30), EncodeDate(1996, 12, 31)},
    };
    for (const Case& c : cases) {
        SetupRecord setup;
        setup.FyMonth = c.fyMonth;
        setup.FyDay = c.fyDay;
        EXPECT_EQ(FiscalYearStart(setup, c.date), c.start) << c.fyMonth << "/" << c.fyDay;
    }
}

TEST(FiscalYearStart, NamesAStartThatIsNoDate) {
    // A default SetupRecord holds month 0 and day 0, so FiscalYearStart throws a ConversionError
    // whose text names those numbers and the date's year.
    SetupRecord neverSetUp;
    try {
        FiscalYearStart(neverSetUp, EncodeDate(1997, 3, 15));
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "The fiscal year start (month 0, day 0) is not a date in 1997. "
                               "Set it on the Program Setup page and try again.");
    }
    SetupRecord leapDay;
    leapDay.FyMonth = 2;
    leapDay.FyDay = 29;
    // A 29 February start works in leap year 1996 but is no date in 1997, so that call throws.
    EXPECT_EQ(FiscalYearStart(leapDay, EncodeDate(1996, 3, 1)), EncodeDate(1996, 2, 29));
    EXPECT_THROW(FiscalYearStart(leapDay, EncodeDate(1997, 3, 1)), ConversionError);
}

class SummaryReportTest : public PeriodReportTest {
  protected:
    // Three folders, of which 1 and 2 are chosen; March 1997 in a fiscal year from
    // 1 January. Account 250 sums to zero in both ranges (0.10 + 0.20 - 0.30 would not be
    // zero in binary), 400 has nothing, 999 is no account.
    void AddExpenseFixture() {
        // Folder 3 is left out of the choice, so its 1,000.00 and 2,000.00 of advertising count
        // nowhere. Three folders make the run ask the chooser.
        AddFolders(dir.path(), {{1, "Main Office"}, {2, "Rental"}, {3, "Side Job"}});
        chooserAnswer = std::vector<int>{1, 2};
        // The true flag puts an account in the first section. The accounts are given out of order,
        // and the report lists them by number.
        AddAccounts(dir.path(), "ACC",
                    {{300, "Meals", false},
                     {100, "Advertising", true},
                     {400, "Clothing", false},
                     {250, "Postage", true},
                     {200, "Office Supplies", true}});
        // Worked totals for March 1997 in folders 1 and 2. Account 100 has 1,200.00 + 34.50 =
        // 1,234.50 in the period and 99.99 prior; 31 December 1996 is before the fiscal year and 1
        // April 1997 after the period. Account 200 has 0.20 + 0.10 = 0.30, plus 10.10 prior on the
        // fiscal start day. Meals has 45.00 in the period and 12.30 prior. Account 999 has no
        // account record, and its 5,000.00 shows nowhere.
        AddPostings("EXP5", {
                                {"19970305", 100, 1, "Daily News", "1200.00"},
                                {"19970320", 100, 2, "Radio", "34.50"},
                                {"19970210", 100, 1, "Flyers", "99.99"},
                                {"19961231", 100, 1, "Last year", "500.00"},
                                {"19970401", 100, 1, "After the period", "77.00"},
                                {"19970315", 100, 3, "Other folder", "1000.00"},
                                {"19970115", 100, 3, "Other folder", "2000.00"},
                                {"19970101", 200, 1, "Paper", "10.10"},
                                {"19970301", 200, 1, "Clips", "0.20"},
                                {"19970331", 200, 2, "Pens", "0.10"},
                                {"19970205", 250, 1, "Stamps", "15.00"},
                                {"19970206", 250, 1, "Stamps back", "-15.00"},
                                {"19970303", 250, 1, "Stamps", "0.10"},
                                {"19970304", 250, 1, "Stamps", "0.20"},
                                {"19970305", 250, 1, "Stamps back", "-0.30"},
                                {"19970314", 300, 1, "Lunch", "45.00"},
                                {"19970120", 300, 2, "Dinner", "12.30"},
                                {"19970310", 999, 1, "No account", "5000.00"},
                            });
        // With fyMonth and fyDay left at 1, the prior range runs from 1 January through 28
        // February 1997.
        SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    }
};

TEST_F(SummaryReportTest, ExpenseSummaryTotalsPeriodPriorAndYearToDatePerSection) {
    AddExpenseFixture();
    Run("expense-summary");
    // The deductible totals are 1,234.50 + 0.30 = 1,234.80, 99.99 + 10.10 = 110.09 and 1,344.89.
    // Adding Meals gives a grand total of 1,279.80, 122.39 and 1,402.19. Postage and Clothing have
    // no row. The two chosen folders are listed last, each padded to its stored 30 characters.
    const Lines expected = {
        "Page 1                                                                3/9/26",
        "",
        "                           Expense Summary Report <B>",
        "                         for 3/1/97 through 3/31/97 <B>",
        "",
        "Deductible Expenses",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "  100  Advertising                        1,234.50        99.99     1,334.49",
        "  200  Office Supplies                        0.30        10.10        10.40 <U>",
        "       Total Deductible Expenses          1,234.80       110.09     1,344.89",
        "",
        "",
        "Non-Deductible Expenses",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "  300  Meals                                 45.00        12.30        57.30 <U>",
        "       Total Non-Deductible Expenses         45.00        12.30        57.30 <U>",
        "",
        "       GRAND TOTAL                        1,279.80       122.39     1,402.19",
        "",
        "",
        "Included Folders: Main Office                   ",
        "                  Rental                        ",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(messages.shown.empty());
    // The command leaves the document's subheading empty.
    EXPECT_EQ(subheadingAfterRun, "");
}

TEST_F(SummaryReportTest, CellsAndCsvRowsOfTheExpenseSummary) {
    AddExpenseFixture();
    std::vector<std::string> dataRowNames;
    std::vector<std::string> firstHeadingRow;
    std::string totalRowAccountCell;
    std::vector<std::string> csvHeadings;
    // inspect runs when the report is shown, reading the document's cells before they are turned
    // into text.
    inspect = [&](const ReportDocument& doc) {
        for (int row = 0; row <= doc.LastRow; ++row) {
            // Data rows are the account rows, the section totals and the grand total. Account
            // names keep their padding; total labels do not.
            if (doc.Kind(row) == RowKind::Data)
                dataRowNames.emplace_back(doc.Cell(1, row));
        }
        // Row 7 is the first heading row, after the page line, a blank, two titles, a blank, the
        // section name and a blank. The last column is the attribute.
        for (int c = 0; c < doc.ColumnCount; ++c)
            firstHeadingRow.emplace_back(doc.Cell(c, 7));
        // Row 11 is the deductible total, whose account cell holds only its position code.
        totalRowAccountCell = doc.Cell(0, 11);
        // Each CSV column pairs a heading with the document column it takes, 0 through 4.
        for (const CsvColumn& column : doc.CsvColumns)
            csvHeadings.push_back(column.heading + " " + std::to_string(column.column));
    };
    Run("expense-summary");
    EXPECT_EQ(dataRowNames,
              (Lines{"L07Advertising                   ", "L07Office Supplies               ",
                     "L07Total Deductible Expenses", "L07Meals                         ",
                     "L07Total Non-Deductible Expenses", "L07GRAND TOTAL"}));
    EXPECT_EQ(firstHeadingRow, (Lines{"", "", "R50Period", "R63Prior", "R76Year", ""}));
    EXPECT_EQ(totalRowAccountCell, "R05");
    EXPECT_EQ(csvHeadings,
              (Lines{"Account 0", "Account Name 1", "Period 2", "Prior 3", "Year To Date 4"}));
}

// The fiscal year starts on the first day of the period: nothing is prior, and the day
// before counts nowhere. The one folder names the report; the second section has
// nothing but still gets its header and a total of zeros.
TEST_F(SummaryReportTest, IncomeSummaryWithOnlyTaxableAmountsFromTheFiscalStart) {
    AddFolders(dir.path(), {{1, "Main Office"}});
    AddAccounts(dir.path(), "ACCI",
                {{10, "Sales", true}, {20, "Interest", true}, {30, "Gifts", false}});
    // With a 1 July start, the July 1996 period opens the fiscal year. Sales is 250.00 + 1,000.00
    // = 1,250.00 in the period and year to date, with 0.00 prior; the 80.00 and 40.00 of June 1996
    // fall before the year. Interest adds 3.33, and Gifts, the only non-taxable account, gets no
    // row.
    AddPostings("INC5", {
                            {"19960701", 10, 1, "Opening sale", "250.00"},
                            {"19960731", 10, 1, "Big sale", "1000.00"},
                            {"19960630", 10, 1, "Last fiscal year", "80.00"},
                            {"19960715", 20, 1, "Bank", "3.33"},
                            {"19960615", 30, 1, "Last fiscal year", "40.00"},
                        });
    fyMonth = 7;
    fyDay = 1;
    SetPeriod(EncodeDate(1996, 7, 1), EncodeDate(1996, 7, 31));
    Run("income-summary");
    // A single folder means no chooser call and no Included Folders lines, and the folder's name
    // leads the title.
    const Lines expected = {
        "Page 1                                                                3/9/26",
        "",
        "                      Main Office Income Summary Report <B>",
        "                         for 7/1/96 through 7/31/96 <B>",
        "",
        "Taxable Income",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "   10  Sales                              1,250.00         0.00     1,250.00",
        "   20  Interest                               3.33         0.00         3.33 <U>",
        "       Total Taxable Income               1,253.33         0.00     1,253.33",
        "",
        "",
        "Non-Taxable Income",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "       Total Non-Taxable Income               0.00         0.00         0.00 <U>",
        "",
        "       GRAND TOTAL                        1,253.33         0.00     1,253.33",
    };
    EXPECT_EQ(lines, expected);
}

// Fiscal year from 1 July, period from 15 March 1997: prior runs from 1 July 1996 through
// 14 March 1997. Only a non-deductible account has amounts, so the report begins with the
// second section.
TEST_F(SummaryReportTest, ExpenseSummaryWithOnlyNonDeductibleAmountsInAJulyFiscalYear) {
    AddFolders(dir.path(), {{1, "Main Office"}});
    AddAccounts(dir.path(), "ACC", {{500, "Licences", true}, {600, "Entertainment", false}});
    // Licences' only amount, 10.00 on 30 June 1996, is before the fiscal year, so the deductible
    // section is left out rather than shown with zeros. Entertainment has 2.00 + 4.00 = 6.00
    // prior, 8.00 + 16.00 = 24.00 in the period and 30.00 year to date. The 1.00 and 32.00 lie
    // outside both ranges.
    AddPostings("EXP5", {
                            {"19960630", 500, 1, "Last fiscal year", "10.00"},
                            {"19960630", 600, 1, "Day before the year", "1.00"},
                            {"19960701", 600, 1, "First day of the year", "2.00"},
                            {"19970314", 600, 1, "Day before the period", "4.00"},
                            {"19970315", 600, 1, "First day of the period", "8.00"},
                            {"19970414", 600, 1, "Last day of the period", "16.00"},
                            {"19970415", 600, 1, "Day after the period", "32.00"},
                        });
    fyMonth = 7;
    fyDay = 1;
    SetPeriod(EncodeDate(1997, 3, 15), EncodeDate(1997, 4, 14));
    Run("expense-summary");
    const Lines expected = {
        "Page 1                                                                3/9/26",
        "",
        "                     Main Office Expense Summary Report <B>",
        "                         for 3/15/97 through 4/14/97 <B>",
        "",
        "Non-Deductible Expenses",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "  600  Entertainment                         24.00         6.00        30.00 <U>",
        "       Total Non-Deductible Expenses         24.00         6.00        30.00 <U>",
        "",
        "       GRAND TOTAL                           24.00         6.00        30.00",
    };
    EXPECT_EQ(lines, expected);
}

// Twelve lines a page: a page header with headings takes nine. The second section does
// not fit under the first; the grand total's blank line fills page 3, so the total goes
// to a page whose subheading is already empty.
TEST_F(SummaryReportTest, PageBreaksRepeatTheHeaderWithTheSectionsSubheading) {
    AddFolders(dir.path(), {{1, "Main Office"}});
    AddAccounts(dir.path(), "ACC",
                {{1, "One", true},
                 {2, "Two", true},
                 {3, "Three", true},
                 {4, "Four", true},
                 {5, "Five", false}});
    // There is one amount per account, so the first section totals 1.00 + 2.00 + 3.00 + 4.00 =
    // 10.00 and the report 15.00, with nothing prior.
    AddPostings("EXP5", {
                            {"19970301", 1, 1, "", "1.00"},
                            {"19970302", 2, 1, "", "2.00"},
                            {"19970303", 3, 1, "", "3.00"},
                            {"19970304", 4, 1, "", "4.00"},
                            {"19970305", 5, 1, "", "5.00"},
                        });
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    linesPerPage = 12;
    Run("expense-summary");
    // Page 1 is nine header lines and three account rows, the last underlined before the eject.
    // Page 2 holds account 4 and the total in eleven lines, leaving no room for the next section's
    // header and a row. Page 3 takes section two and its total, and the blank before the grand
    // total fills its twelfth line. So page 4's header has blank lines where the section name
    // stood.
    const Lines expected = {
        "Page 1                                                                3/9/26",
        "",
        "                     Main Office Expense Summary Report <B>",
        "                         for 3/1/97 through 3/31/97 <B>",
        "",
        "Deductible Expenses",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "    1  One                                    1.00         0.00         1.00",
        "    2  Two                                    2.00         0.00         2.00",
        "    3  Three                                  3.00         0.00         3.00 <U>",
        "<EJECT>",
        "Page 2                                                                3/9/26",
        "",
        "                     Main Office Expense Summary Report <B>",
        "                         for 3/1/97 through 3/31/97 <B>",
        "",
        "Deductible Expenses",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "    4  Four                                   4.00         0.00         4.00 <U>",
        "       Total Deductible Expenses             10.00         0.00        10.00 <U>",
        "<EJECT>",
        "Page 3                                                                3/9/26",
        "",
        "                     Main Office Expense Summary Report <B>",
        "                         for 3/1/97 through 3/31/97 <B>",
        "",
        "Non-Deductible Expenses",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "    5  Five                                   5.00         0.00         5.00 <U>",
        "       Total Non-Deductible Expenses          5.00         0.00         5.00 <U>",
        "<U>",
        "<EJECT>",
        "Page 4                                                                3/9/26",
        "",
        "                     Main Office Expense Summary Report <B>",
        "                         for 3/1/97 through 3/31/97 <B>",
        "",
        "",
        "",
        "                                            Period        Prior         Year",
        "Acnt.  Account Name                         Totals       Totals      To Date <U>",
        "       GRAND TOTAL                           15.00         0.00        15.00",
    };
    EXPECT_EQ(lines, expected);
}

// Amounts only outside the period and the fiscal year: no window, the message instead.
// Progress counts both passes over the two accounts.
TEST_F(SummaryReportTest, NoAmountsGiveTheNoDataMessage) {
    AddFolders(dir.path(), {{1, "Main Office"}});
    AddAccounts(dir.path(), "ACCI", {{10, "Sales", true}, {20, "Gifts", false}});
    // With the default 1 January fiscal start, 31 December 1996 is in the fiscal year before, and
    // 1 April 1997 is after the period.
    AddPostings("INC5",
                {{"19961231", 10, 1, "Last year", "5.00"}, {"19970401", 20, 1, "After", "6.00"}});
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    Run("income-summary");
    EXPECT_FALSE(shown);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(messages.shown[0].text, "Report contains no data.");
    // Two passes over two accounts make four steps, reported as 25, 50, 75 and 100 between showing
    // and hiding the progress.
    EXPECT_EQ(progress.steps, (Lines{"show Building Report", "25", "50", "75", "100", "hide "}));
    EXPECT_EQ(subheadingAfterRun, "");
}

TEST_F(SummaryReportTest, CancelledFolderChoiceBuildsNothing) {
    AddExpenseFixture();
    // Clears the {1, 2} that AddExpenseFixture set, so the chooser answers Cancel.
    chooserAnswer.reset();
    for (const char* report : {"expense-summary", "income-summary"}) {
        // messages, progress and shown are not reset between the two runs, so each check shows
        // that neither command did anything.
        Run(report);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(progress.steps.empty());
    }
}

} // namespace
} // namespace plr::test
