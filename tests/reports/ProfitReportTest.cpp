// The weekly and monthly profit report and the tax flags of accounts on a small data
// directory: every row written out by hand from the records below.
#include "TransactionReportFixture.h"

#include "reports/Profit.h"

#include <gtest/gtest.h>

namespace plr::test {

namespace {

using Rows = std::vector<std::string>;

const std::string kZeroAmounts =
    "|R29         0.00|R43         0.00|R57         0.00|R71         0.00"
    "|R85         0.00|R99         0.00";

class ProfitReportTest : public TransactionReportTest {
  protected:
    void SetUp() override {
        TransactionReportTest::SetUp();
        AddFolders({{1, "Main Office"}, {2, "Job Site"}});
        AddAccounts(
            "ACCI",
            {{1, "Sales", true}, {2, "Interest", false}, {3, "Old Sales", true, /*deleted*/ true}});
        AddAccounts(
            "ACC",
            {{5, "Supplies", true}, {9, "Old Rent", true, /*deleted*/ true}, {12, "Meals", false}});
        AddIncome({
            {"19970304", 1, 1, "Before", "50.00"},
            {"19970305", 1, 1, "Sale", "100.00"},
            {"19970311", 2, 1, "Interest", "20.00"},
            {"19970312", 3, 1, "Old sale", "7.50"},
            {"19970314", 1, 2, "Job sale", "60.00"},
            {"19970325", 1, 1, "Big sale", "1234.56"},
            {"19970326", 1, 1, "After", "999.00"},
        });
        AddExpenses({
            {"19970306", 1, 5, 1, "Paper", "40.00", ""},
            {"19970318", 2, 12, 1, "Lunch", "10.25", ""},
            {"19970319", 3, 9, 1, "Old rent", "3.00", ""},
            {"19970320", 4, 5, 1, "Pens", "2.00", ""},
            {"19970321", 5, 99, 1, "No account", "1.00", ""},
            {"19970322", 6, 5, 2, "Elsewhere", "8.00", ""},
        });
        OpenTables();
    }

    // The first text of each line from the first bucket row on (nine header lines).
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const std::string& line : ShownLines(9))
            labels.push_back(line.substr(0, line.find(' ')));
        return labels;
    }
};

TEST_F(ProfitReportTest, WeeksRunFromTheWeekdayOfTheFirstDay) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1997, 3, 5), EncodeDate(1997, 3, 25)); // Wednesday to Tuesday

    ProfitReport(Run(), true);

    // Income of the deleted account 3 is nontaxable; expenses of the deleted account 9
    // and of account 99, which never existed, are nondeductible. Folder 2 is left out.
    // clang-format off
    EXPECT_EQ(ShownLines(), (Rows{
        "Page 1                                                                                      4/15/26",
        "",
        "                                     Main Office Profit Report",
        "                                    for 3/5/97 through 3/25/97",
        "",
        "",
        "",
        "Week                  Taxable    Deductible       Taxable    Nontaxable Nondeductible           Net",
        "Ending                 Income      Expenses        Profit        Income      Expenses        Profit",
        "03/11/97               100.00         40.00         60.00         20.00          0.00         80.00",
        "03/18/97                 0.00          0.00          0.00          7.50         10.25         -2.75",
        "03/25/97             1,234.56          2.00      1,232.56          0.00          4.00      1,228.56",
        "Totals               1,334.56         42.00      1,292.56         27.50         14.25      1,305.81",
    }));
    // clang-format on
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].layout, (Rows{"2 B", "3 B", "8 U", "11 U"}));
    EXPECT_EQ(shown[0].csv,
              (Rows{
                  "Week Ending,Taxable Income,Deductible Expenses,Taxable Profit,Nontaxable Income,"
                  "Nondeductible Expenses,Net Profit",
                  "1997-03-11,100.00,40.00,60.00,20.00,0.00,80.00",
                  "1997-03-18,0.00,0.00,0.00,7.50,10.25,-2.75",
                  "1997-03-25,1234.56,2.00,1232.56,0.00,4.00,1228.56",
                  "Totals,1334.56,42.00,1292.56,27.50,14.25,1305.81",
              }));
    // 6, 12 and 18 of the 20 days.
    EXPECT_EQ(progress.steps, (Rows{"show Building Report", "30", "60", "90", "hide "}));
    EXPECT_TRUE(messages.texts.empty());
}

// Looking up an account for every record leaves in the buffers the last record read (of
// any folder) and the account the last lookup to find one loaded: for expenses account 5
// of 20 March, since account 99 of 21 March is found nowhere.
TEST_F(ProfitReportTest, BuffersHoldWhatTheLastLookupsLoaded) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1997, 3, 5), EncodeDate(1997, 3, 25));

    ProfitReport(Run(), true);

    EXPECT_EQ(db.IncBuf.IncDesc.substr(0, 8), "Big sale");
    EXPECT_EQ(db.ExpBuf.PayTo.substr(0, 9), "Elsewhere");
    EXPECT_EQ(db.AcciBuf.AccNo, 1);
    EXPECT_EQ(db.AccBuf.AccNo, 5);
}

TEST_F(ProfitReportTest, LastWeekEndsOnTheLastDayOfThePeriod) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 12));

    ProfitReport(Run(), true);

    // clang-format off
    EXPECT_EQ(ShownLines(9), (Rows{
        "03/07/97               150.00         40.00        110.00          0.00          0.00        110.00",
        "03/12/97                 0.00          0.00          0.00         27.50          0.00         27.50",
        "Totals                 150.00         40.00        110.00         27.50          0.00        137.50",
    }));
    // clang-format on
}

TEST_F(ProfitReportTest, MonthsAreCalendarMonthsFromTheFirstOfTheFirstMonth) {
    folderChoice = std::vector<int>{1, 2};
    SetPeriod(EncodeDate(1997, 1, 15), EncodeDate(1997, 3, 10));

    ProfitReport(Run(), false);

    // clang-format off
    EXPECT_EQ(ShownLines(2), (Rows{
        "                                           Profit Report",
        "                                    for 1/1/97 through 3/10/97",
        "",
        "",
        "",
        "Month                 Taxable    Deductible       Taxable    Nontaxable Nondeductible           Net",
        "Ending                 Income      Expenses        Profit        Income      Expenses        Profit",
        "01/31/97                 0.00          0.00          0.00          0.00          0.00          0.00",
        "02/28/97                 0.00          0.00          0.00          0.00          0.00          0.00",
        "03/10/97               150.00         40.00        110.00          0.00          0.00        110.00",
        "Totals                 150.00         40.00        110.00          0.00          0.00        110.00",
        "",
        "",
        "Included Folders: Main Office                   ",
        "                  Job Site                      ",
    }));
    // clang-format on
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].csv.front().substr(0, 13), "Month Ending,");
    // The moved start stays for the reports that follow.
    EXPECT_EQ(period.PeriodFrom, EncodeDate(1997, 1, 1));
    EXPECT_EQ(period.PeriodThrough, EncodeDate(1997, 3, 10));
    // 30, 57 and 66 of the 68 days.
    EXPECT_EQ(progress.steps, (Rows{"show Building Report", "44", "83", "97", "hide "}));
}

TEST_F(ProfitReportTest, BucketsOfLeapFebruaryAndOfASingleDay) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1996, 1, 20), EncodeDate(1996, 3, 15));
    ProfitReport(Run(), false);
    EXPECT_EQ(Labels(), (Rows{"01/31/96", "02/29/96", "03/15/96", "Totals"}));

    shown.clear();
    progress.steps.clear();
    SetPeriod(EncodeDate(1997, 3, 12), EncodeDate(1997, 3, 12));
    ProfitReport(Run(), true);
    // clang-format off
    EXPECT_EQ(ShownLines(9), (Rows{
        "03/12/97                 0.00          0.00          0.00          7.50          0.00          7.50",
        "Totals                   0.00          0.00          0.00          7.50          0.00          7.50",
    }));
    // clang-format on
    // A single day counts as one day for the progress bar, of which none is done: the bar
    // stays at 0.
    EXPECT_EQ(progress.steps, (Rows{"show Building Report", "hide "}));

    shown.clear();
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 1));
    ProfitReport(Run(), false);
    EXPECT_EQ(Labels(), (Rows{"03/01/97", "Totals"}));
}

TEST_F(ProfitReportTest, PeriodStartingAfterItsEndHasNoBucket) {
    folderChoice = std::vector<int>{1};
    struct Case {
        bool weekly;
        DateTime from, through;
    };
    // The monthly report tests the start it has moved to the first of its month.
    const Case cases[] = {
        {true, EncodeDate(1997, 3, 25), EncodeDate(1997, 3, 5)},
        {false, EncodeDate(1997, 4, 2), EncodeDate(1997, 3, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weekly ? "weekly" : "monthly");
        messages.texts.clear();
        SetPeriod(c.from, c.through);
        ProfitReport(Run(), c.weekly);
        EXPECT_EQ(messages.texts, Rows{"Report contains no data."});
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProfitReportTest, NoFolderChosenMakesNoReportAndKeepsThePeriod) {
    SetPeriod(EncodeDate(1997, 1, 15), EncodeDate(1997, 3, 10));
    folderChoice.reset();
    ProfitReport(Run(), false);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(period.PeriodFrom, EncodeDate(1997, 1, 15));
}

// An account number the table lacks is neither taxable nor deductible; the account the
// seek lands on stays in the buffer, and none does when the seek runs off the end.
TEST_F(ProfitReportTest, TaxFlagsOfAccounts) {
    struct Case {
        bool (*flagOf)(Database&, int);
        int accNo;
        bool flag;
        int inBuffer; // -7: the buffer kept what it held
    };
    const Case cases[] = {
        {IsTaxable, 1, true, 1},       {IsTaxable, 2, false, 2},     {IsTaxable, 3, false, -7},
        {IsDeductible, 5, true, 5},    {IsDeductible, 9, false, 12}, {IsDeductible, 12, false, 12},
        {IsDeductible, 99, false, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accNo);
        db.AccBuf.AccNo = db.AcciBuf.AccNo = -7;
        EXPECT_EQ(c.flagOf(db, c.accNo), c.flag);
        EXPECT_EQ((c.flagOf == IsTaxable ? db.AcciBuf : db.AccBuf).AccNo, c.inBuffer);
    }
}

} // namespace

} // namespace plr::test
